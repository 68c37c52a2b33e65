/*
 * Parses a PE module from bytes held in memory, without the system's loader, and gives out its
 * resources and export names. Construction checks the headers, compares the size they promise with
 * the real one, and keeps the data directories and the sections that have bytes in the file.
 * Resources and Exports start from those directories and turn each RVA into file bytes through the
 * sections. The resource tree is walked recursively, with a record of the ranges already used. A
 * file shorter than promised raises EDamagedFile, and malformed structures raise EReadError.
 */
#include <quorventa/PeFile.hpp>

#include <algorithm>
#include <array>
#include <cstdio>
#include <iterator>
#include <map>
#include <set>

#include "ByteReaderInternal.hpp"

namespace Resources {

using Detail::IdKey;
using Detail::TByteReader;
using Sysutils::Quoted;

namespace {

constexpr std::size_t DosHeaderBytes = 64;
constexpr std::size_t PeHeaderOffsetAt = 0x3C;
constexpr std::size_t SectionHeaderBytes = 40;
constexpr std::size_t SymbolBytes = 18;
constexpr std::size_t ExportTableBytes = 40;
constexpr std::size_t DirectoryHeaderBytes = 16;
constexpr std::size_t DirectoryEntryBytes = 8;
constexpr std::size_t DataEntryBytes = 16;

enum TDataDirectory : std::size_t {
    ExportDirectory = 0,
    ResourceDirectory = 2,
    CertificateDirectory = 4,
    // Directories past this count are ignored when the optional header is read.
    DataDirectoryCount = 16
};

// Where the optional header keeps the count of data directories and the directories themselves.
struct TOptionalLayout {
    std::uint16_t Magic;
    const char* Kind;
    // Counted from the start of the optional header; the directories begin four bytes later, at 96
    // for PE32.
    std::size_t CountAt;
};
// PE32+ keeps the count 16 bytes later because its four stack and heap sizes take eight bytes each
// instead of four.
constexpr TOptionalLayout Layouts[] = {{0x10B, "PE32", 92}, {0x20B, "PE32+", 108}};

bool StartsAsPeModule(std::span<const std::uint8_t> head)
{
    return head.size() >= 2 && head[0] == 'M' && head[1] == 'Z';
}

std::string Hex(std::uint64_t value)
{
    // Room for "0x", the 16 digits of the largest value and the NUL.
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

struct TPlace {
    std::uint32_t Address = 0;
    std::uint32_t Size = 0;
};

// A section's bytes of the image that the file holds.
struct TSection {
    std::uint32_t VirtualAddress = 0;
    std::uint32_t FileOffset = 0;
    std::uint32_t FileBytes = 0;
};

// From and At return views into Bytes, so Bytes must stay unchanged and alive while a view is in
// use.
struct TImage {
    std::vector<std::uint8_t> Bytes;
    std::vector<TSection> Sections;
    std::array<TPlace, DataDirectoryCount> Places{};

    // The file's bytes of the image from rva to the end of its section's; none when no section
    // holds rva.
    std::optional<std::span<const std::uint8_t>> From(std::uint32_t rva) const
    {
        // The first comparison keeps the subtraction from wrapping. With a section at 0x1000
        // holding 0x200 bytes at file offset 0x400, rva 0x1010 gives 0x1F0 bytes from 0x410, and
        // 0x1200 gives none. The view stays within Bytes because CheckWhole has already found the
        // section's data inside the file.
        for (const TSection& section : Sections)
            if (rva >= section.VirtualAddress && rva - section.VirtualAddress < section.FileBytes)
                return std::span(Bytes).subspan(section.FileOffset + (rva - section.VirtualAddress),
                                                section.FileBytes - (rva - section.VirtualAddress));
        return std::nullopt;
    }
    // The whole range must lie in one section; it is not continued into a neighbouring one.
    std::optional<std::span<const std::uint8_t>> At(std::uint32_t rva, std::uint64_t size) const
    {
        const auto rest = From(rva);
        if (!rest || rest->size() < size) return std::nullopt;
        return rest->first(static_cast<std::size_t>(size));
    }
};

// A file cut short loses its COFF symbols and their names first, as they come last; then its
// certificates and its sections' data.
void CheckWhole(const TImage& image, const std::string& path, std::uint64_t sectionTable, std::uint16_t sectionCount,
                std::uint32_t symbols, std::uint32_t symbolCount)
{
    const std::uint64_t size = image.Bytes.size();
    // Raises EReadError beyond the end, so the callers below first make sure that the promise so
    // far fits the file; otherwise a shortened file would get the wrong error.
    const auto word = [&](std::uint64_t at) {
        TByteReader in(image.Bytes, Quoted(path));
        in.Seek(static_cast<std::size_t>(at));
        return in.U32("word");
    };
    std::uint64_t promised = sectionTable + std::uint64_t{sectionCount} * SectionHeaderBytes;
    for (std::uint16_t i = 0; i < sectionCount && promised <= size; ++i) {
        const std::uint64_t header = sectionTable + std::uint64_t{i} * SectionHeaderBytes;
        // A section without data in the file, such as one for zeroed variables, promises nothing,
        // and its offset is ignored.
        if (const std::uint32_t rawBytes = word(header + 16); rawBytes != 0)
            promised = std::max(promised, std::uint64_t{word(header + 20)} + rawBytes);
    }
    const TPlace certificates = image.Places[CertificateDirectory];
    // Unlike the other directories, the certificates' address is a file offset and not an RVA, so
    // it is compared with the file size directly.
    if (certificates.Size != 0) promised = std::max(promised, std::uint64_t{certificates.Address} + certificates.Size);
    if (symbols != 0 && promised <= size) {
        // The name table starts right after the symbols: 3 symbols at 0x600 put it at 0x636, so
        // the file must reach at least 0x63A before the table's size can be read there.
        const std::uint64_t names = symbols + std::uint64_t{symbolCount} * SymbolBytes;
        promised = std::max(promised, names + 4);
        if (promised <= size) promised = std::max(promised, names + word(names));
    }
    if (promised > size)
        throw Sysutils::EDamagedFile(Quoted(path) + " is damaged or cut short: its headers promise " +
                                     std::to_string(promised) + " bytes, the file holds " + std::to_string(size));
}

// Fills the image's directory places and leaves the reader just past the header, where the section
// table begins; ReadHeaders relies on that position.
void ReadOptionalHeader(TByteReader& in, std::uint16_t headerBytes, TImage& image)
{
    const std::size_t start = in.Offset();
    // Taking the whole header and going back proves that its declared size lies in the file before
    // any field is interpreted.
    in.Take(headerBytes, "optional header");
    in.Seek(start);
    const std::uint16_t magic = in.U16("optional header magic");
    const auto layout = std::find_if(std::begin(Layouts), std::end(Layouts),
                                     [&](const TOptionalLayout& known) { return known.Magic == magic; });
    if (layout == std::end(Layouts))
        in.Fail("optional header magic " + Hex(magic) + " is neither PE32's 0x10B nor PE32+'s 0x20B");
    // This also keeps the subtraction in the next check from going below zero.
    if (headerBytes < layout->CountAt + 4)
        in.Fail("optional header of " + std::to_string(headerBytes) + " bytes is too short for a " + layout->Kind +
                " one");
    in.Seek(start + layout->CountAt);
    const std::uint32_t count = in.U32("data directory count");
    // Dividing the room avoids multiplying an unchecked count. A PE32 header of 224 bytes has room
    // for (224 - 92 - 4) / 8 = 16 directories.
    if (count > (headerBytes - layout->CountAt - 4) / 8)
        in.Fail(std::to_string(count) + " data directories do not fit in the optional header of " +
                std::to_string(headerBytes) + " bytes");
    // Braced initialisation evaluates left to right, so the address is read before the size.
    // Places beyond the count keep address 0, which Resources and Exports take as absent.
    for (std::size_t i = 0; i < std::min<std::size_t>(count, DataDirectoryCount); ++i)
        image.Places[i] = {in.U32("data directory address"), in.U32("data directory size")};
    in.Seek(start + headerBytes);
}

// The headers and the section table; the data directories are read when asked for.
void ReadHeaders(TImage& image, const std::string& path)
{
    // The reader puts this text before each fault it raises, so the messages below give only the
    // detail.
    TByteReader in(image.Bytes, Quoted(path) + " is not a PE module");
    in.Take(DosHeaderBytes, "DOS header");
    if (!StartsAsPeModule(image.Bytes)) {
        // The reader is already past the DOS header; going back makes the message name the offset
        // of the signature.
        in.Seek(0);
        in.Fail("no DOS signature 'MZ'");
    }
    in.Seek(PeHeaderOffsetAt);
    in.Seek(in.U32("PE header offset"));
    const auto signature = in.Take(4, "PE signature");
    // The range is four bytes long, so both NULs of the signature are compared too.
    if (!std::equal(signature.begin(), signature.end(), "PE\0\0")) {
        in.Seek(in.Offset() - 4);
        in.Fail("no PE signature");
    }
    // Fields whose value is not needed are still read, to move the reader to the next one.
    in.U16("machine");
    const std::uint16_t sectionCount = in.U16("section count");
    in.U32("time stamp");
    const std::uint32_t symbols = in.U32("symbol table offset");
    const std::uint32_t symbolCount = in.U32("symbol count");
    const std::uint16_t optionalBytes = in.U16("optional header size");
    in.U16("characteristics");
    ReadOptionalHeader(in, optionalBytes, image);
    // The reader now stands at the section table. The check comes before the loop, so the table
    // and the data it refers to are known to lie within the file.
    CheckWhole(image, path, in.Offset(), sectionCount, symbols, symbolCount);
    for (std::uint16_t i = 0; i < sectionCount; ++i) {
        in.Take(8, "section name");
        const std::uint32_t virtualSize = in.U32("section size");
        TSection section;
        section.VirtualAddress = in.U32("section address");
        const std::uint32_t rawBytes = in.U32("section data size");
        section.FileOffset = in.U32("section data offset");
        // The smaller size counts: virtual 0x1234 with raw 0x1400 leaves out the padding, and
        // virtual 0x1000 with raw 0x200 leaves out memory the file does not hold. A virtual size
        // of 0 means that the raw size applies.
        section.FileBytes = virtualSize != 0 ? std::min(virtualSize, rawBytes) : rawBytes;
        // The name and four fields read so far make 24 bytes; the remaining 16 are skipped to
        // reach the next header.
        in.Take(SectionHeaderBytes - 24, "section header");
        if (section.FileBytes != 0) image.Sections.push_back(section);
    }
}

// The resource tree, type, name and language directories, walked from its root. Offsets in the
// tree count from the root; every piece of it, and every resource's data, owns its bytes alone,
// so a tree that loops or overlaps itself is refused.
class TResourceTree {
public:
    // The bytes must begin at the root, so that offsets in the tree index them directly. The
    // root's RVA is kept to place tree pieces and resource data on one scale when overlaps are
    // checked.
    TResourceTree(const TImage& image, std::uint32_t root, std::span<const std::uint8_t> bytes, std::string where)
        : image_(image), root_(root), in_(bytes, where)
    {
    }

    std::vector<TResource> Read()
    {
        // One path serves the whole walk: each level overwrites its own part, and a language entry
        // copies it with type and name filled in.
        TResource path;
        ReadDirectory(0, 0, path);
        // The items are moved out, so a tree is read once.
        return std::move(items_);
    }

private:
    static constexpr const char* Levels[] = {"type", "name", "language"};

    struct TPiece {
        // One past the last byte, in 64 bits so that a 32-bit address plus size cannot wrap.
        std::uint64_t End;
        std::string What;
    };

    // Records a range of RVAs, or fails if it shares a byte with an earlier one. Empty ranges are
    // not recorded, so resources without data may share an address.
    void Claim(std::uint64_t begin, std::uint64_t size, const std::string& what)
    {
        if (size == 0) return;
        const std::uint64_t end = begin + size;
        // Recorded pieces never overlap, so only the first one at or after begin and the one
        // before it can collide. With 0 to 16 and 24 to 32 taken, 16 to 24 fits, 12 to 20 hits the
        // first and 20 to 28 the second.
        const auto next = pieces_.lower_bound(begin);
        if (next != pieces_.end() && next->first < end) in_.Fail(what + " overlaps " + next->second.What);
        if (next != pieces_.begin() && std::prev(next)->second.End > begin)
            in_.Fail(what + " overlaps " + std::prev(next)->second.What);
        pieces_.emplace_hint(next, begin, TPiece{end, what});
    }

    TResourceId ReadName(std::uint32_t offset, const std::string& level)
    {
        // The caller still has to read the second field of its entry, so the position is restored
        // after the name.
        const std::size_t back = in_.Offset();
        in_.Seek(offset);
        const std::uint16_t length = in_.U16("name length");
        // The length counts UTF-16 units: a name of 5 takes 10 bytes and, with its length field,
        // claims 12.
        const auto units = in_.Take(std::size_t{length} * 2, "name");
        std::string name = ReadUtf16Text(units, "name");
        if (name.empty()) in_.Fail("the " + level + " entry's name is empty");
        Claim(std::uint64_t{root_} + offset, 2 + units.size(), "the " + level + " name '" + name + "'");
        in_.Seek(back);
        return name;
    }

    TResourceId ReadId(std::uint32_t field, bool counted, int level)
    {
        const std::string what = Levels[level];
        // The top bit marks a name and the rest is its offset from the root: 0x80000120 means a
        // name at 0x120. It must agree with the entry's position, as named entries come before
        // numbered ones.
        const bool named = (field & 0x80000000u) != 0;
        if (named != counted)
            in_.Fail(what + " entry is counted among the " + (counted ? "named" : "numbered") + " ones but holds " +
                     (named ? "a name" : "an id"));
        if (named && level == 2) in_.Fail("language entry holds a name, not an id");
        if (named) return ReadName(field & 0x7FFFFFFFu, what);
        // Language 0 is the neutral language and is accepted, whereas types and names start at 1.
        if (field > 0xFFFF || (field == 0 && level < 2))
            in_.Fail(what + " id " + std::to_string(field) + " is outside " + (level < 2 ? "1" : "0") + " to 65535");
        return field;
    }

    static std::string Named(const TResource& resource)
    {
        return "resource " + TypeText(resource.Type) + " " + NameText(resource.Name) + " language " +
               std::to_string(resource.Language);
    }

    // Takes the resource by value, because the caller's path is used again for the next entries.
    void ReadData(std::uint32_t offset, TResource resource)
    {
        in_.Seek(offset);
        const std::string what = Named(resource);
        const std::uint32_t address = in_.U32("data address");
        const std::uint32_t size = in_.U32("data size");
        in_.Take(8, "data entry");
        // Back to the entry's start, so that the errors below name its offset.
        in_.Seek(offset);
        Claim(std::uint64_t{root_} + offset, DataEntryBytes, "the data entry of " + what);
        // The data address is an RVA and not an offset from the root, so it is looked up in the
        // whole image and claimed without adding the root.
        const auto data = image_.At(address, size);
        if (!data)
            in_.Fail("the data of " + what + " (" + std::to_string(size) + " bytes at RVA " + Hex(address) +
                     ") lies outside every section's bytes in the file");
        Claim(address, size, "the data of " + what);
        resource.Data.assign(data->begin(), data->end());
        items_.push_back(std::move(resource));
    }

    void ReadEntry(std::size_t at, bool counted, int level, TResource& path, std::set<std::string>& keys)
    {
        in_.Seek(at);
        const TResourceId id = ReadId(in_.U32("entry id"), counted, level);
        const std::uint32_t target = in_.U32("entry offset");
        const std::string entry = std::string(Levels[level]) + " " + (level == 0 ? TypeText(id) : NameText(id));
        // The key ignores case in names, so "Logo" and "LOGO" clash, while its "$" prefix keeps a
        // name "5" apart from the id 5.
        if (!keys.insert(IdKey(id)).second) in_.Fail(entry + " appears twice in its directory");
        // The top bit marks a subdirectory. Types and names must lead to one and languages must
        // not, so the recursion ends at the third level.
        const bool leadsToDirectory = (target & 0x80000000u) != 0;
        if (level < 2 && !leadsToDirectory)
            in_.Fail(entry + " leads to a data entry, not to a " + Levels[level + 1] + " directory");
        if (level == 2 && leadsToDirectory) in_.Fail(entry + " leads to a directory, not to a data entry");
        if (level == 0) path.Type = id;
        if (level == 1) path.Name = id;
        if (level == 2) {
            // ReadId has limited the id to 65535, so the cast loses nothing.
            path.Language = static_cast<std::uint16_t>(id.Id);
            ReadData(target, path);
        } else {
            ReadDirectory(target & 0x7FFFFFFFu, level + 1, path);
        }
    }

    void ReadDirectory(std::uint32_t offset, int level, TResource& path)
    {
        const std::string what = std::string(Levels[level]) + " directory";
        in_.Seek(offset);
        // The offset is recorded before the entries are followed, so a directory that leads back
        // to itself is caught, as is one shared by two entries.
        if (!directories_.insert(offset).second) in_.Fail("the " + what + " is reached a second time: the tree loops");
        in_.Take(DirectoryHeaderBytes - 4, "directory header");
        const std::uint16_t named = in_.U16("named entry count");
        const std::size_t count = std::size_t{named} + in_.U16("numbered entry count");
        // Checked before the range is claimed and the entries are read, so a false count is
        // reported as such.
        if (count > in_.Remaining() / DirectoryEntryBytes)
            in_.Fail(std::to_string(count) + " entries of the " + what + " reach beyond the end");
        Claim(std::uint64_t{root_} + offset, DirectoryHeaderBytes + count * DirectoryEntryBytes, "the " + what);
        std::set<std::string> keys;
        // Each entry's place is computed from the directory's offset, since reading the one before
        // has moved the reader elsewhere.
        for (std::size_t i = 0; i < count; ++i)
            ReadEntry(offset + DirectoryHeaderBytes + i * DirectoryEntryBytes, i < named, level, path, keys);
    }

    // Held by reference, so the image must outlive the tree.
    const TImage& image_;
    std::uint32_t root_;
    TByteReader in_;
    std::map<std::uint64_t, TPiece> pieces_;
    std::set<std::uint32_t> directories_;
    std::vector<TResource> items_;
};

}  // namespace

bool IsPeModuleFile(const std::string& path)
{
    // Only the first two bytes are examined; a file that passes can still be refused by TPeFile.
    const std::string head = Sysutils::ReadRegularFileHead(path, 2, "module file");
    return StartsAsPeModule(std::span(reinterpret_cast<const std::uint8_t*>(head.data()), head.size()));
}

struct TPeFile::TState {
    TImage Image;
};

// Reads the file and delegates to the other constructor, so both ways in go through the same
// header checks.
TPeFile::TPeFile(const std::string& path)
    : TPeFile(
          [&] {
              const std::string bytes = Sysutils::ReadRegularFile(path, Elffile::MaxModuleFileBytes, "module file");
              return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
          }(),
          path)
{
}

TPeFile::TPeFile(std::vector<std::uint8_t> bytes, std::string path)
    : path_(std::move(path)), state_(std::make_unique<TState>())
{
    // The bytes must be in place before the headers are read, as the reader and the section
    // lookups work on this copy.
    state_->Image.Bytes = std::move(bytes);
    ReadHeaders(state_->Image, path_);
}

// Defined here, where TState is complete, because unique_ptr needs the full type to delete it.
TPeFile::~TPeFile() = default;

std::optional<TResourceDirectory> TPeFile::Resources() const
{
    const TImage& image = state_->Image;
    const TPlace place = image.Places[ResourceDirectory];
    // No directory means no resources; one whose address lies in no section's bytes is an error
    // instead.
    if (place.Address == 0) return std::nullopt;
    const std::string where = "resources of " + Quoted(path_);
    const auto bytes = image.From(place.Address);
    if (!bytes)
        throw Sysutils::EReadError(where + ": the directory at RVA " + Hex(place.Address) +
                                   " lies outside every section's bytes in the file");
    // The temporary tree refers to the image in state_ and copies each resource's data, so the
    // result does not depend on this object's lifetime.
    return TResourceDirectory(TResourceTree(image, place.Address, *bytes, where).Read());
}

std::vector<std::string> TPeFile::Exports() const
{
    const TImage& image = state_->Image;
    const TPlace place = image.Places[ExportDirectory];
    if (place.Address == 0) return {};
    // This lambda always throws, so the optionals tested before it is called are dereferenced only
    // when they hold a value.
    const auto fail = [&](const std::string& what) -> void {
        throw Sysutils::EReadError(Quoted(path_) + " has an export table " + what);
    };
    const auto table = image.At(place.Address, ExportTableBytes);
    if (!table) fail("at RVA " + Hex(place.Address) + " outside every section's bytes in the file");
    TByteReader in(*table, "export table");
    // The name count is at offset 24 of the table, followed by the address table's RVA and the
    // name table's.
    in.Seek(24);
    const std::uint32_t count = in.U32("name count");
    in.U32("address table");
    const std::uint32_t namesAt = in.U32("name table");
    // Each name has a four-byte RVA in the list; the product is formed in 64 bits so that a large
    // count cannot wrap to a small size.
    const auto names = image.At(namesAt, std::uint64_t{count} * 4);
    if (!names) fail("whose " + std::to_string(count) + " names lie outside every section's bytes in the file");
    TByteReader list(*names, "export names");
    std::vector<std::string> exported;
    Elffile::TNameBytes nameBytes(path_, image.Bytes.size());
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t at = list.U32("name address");
        // An address outside the sections becomes an empty view, in which no NUL is found, so it
        // fails below just like an unterminated name.
        const std::span<const std::uint8_t> text = image.From(at).value_or(std::span<const std::uint8_t>());
        const auto end = std::find(text.begin(), text.end(), 0);
        if (end == text.end())
            fail("whose name " + std::to_string(i) + " at RVA " + Hex(at) +
                 " does not end inside a section's bytes in the file");
        // The length is counted before the name is copied, so an error raised by the count comes
        // before the string is made.
        nameBytes.Count(static_cast<std::size_t>(end - text.begin()));
        exported.emplace_back(text.begin(), end);
    }
    return exported;
}

}  // namespace Resources
