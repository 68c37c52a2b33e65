#include <quorventa/Resources.hpp>

#include <algorithm>
#include <set>
#include <tuple>

#include <quorventa/System.hpp>
#include <quorventa/UnitCounter.hpp>

#include "ByteReaderInternal.hpp"

namespace Resources {

using Detail::IdKey;
using Detail::TByteReader;

namespace {

constexpr std::pair<std::uint32_t, const char*> StandardTypes[] = {
    {RT_BITMAP, "BITMAP"},         {RT_ICON, "ICON"},       {RT_RCDATA, "RCDATA"},
    {RT_GROUP_ICON, "GROUP_ICON"}, {RT_VERSION, "VERSION"},
};

// A piece of the section that one entry or the directory itself owns.
struct TPiece {
    std::size_t Begin = 0;
    std::size_t End = 0;
    std::string What;
};

// Each byte of the section belongs to one piece at most: pieces that overlap would show one
// resource's bytes as another's.
void CheckApart(std::vector<TPiece> pieces, TByteReader& in)
{
    std::erase_if(pieces, [](const TPiece& piece) { return piece.Begin == piece.End; });
    std::sort(pieces.begin(), pieces.end(), [](const TPiece& a, const TPiece& b) { return a.Begin < b.Begin; });
    for (std::size_t i = 1; i < pieces.size(); ++i)
        if (pieces[i].Begin < pieces[i - 1].End) {
            in.Seek(pieces[i].Begin);
            in.Fail(pieces[i].What + " overlaps " + pieces[i - 1].What);
        }
}

TResourceId ReadId(TByteReader& in, std::span<const std::uint8_t> bytes, const std::string& where, const char* what,
                   std::vector<TPiece>& pieces)
{
    const std::uint32_t raw = in.U32(what);
    if ((raw & 0x80000000u) == 0) {
        if (raw == 0 || raw > 0xFFFF)
            in.Fail(std::string(what) + " id " + std::to_string(raw) + " is outside 1 to 65535");
        return raw;
    }
    TByteReader text(bytes, where);
    text.Seek(raw & 0x7FFFFFFFu);
    const std::uint16_t length = text.U16("name length");
    if (length == 0) text.Fail(std::string(what) + " is an empty string");
    const auto chars = text.Take(length, "name");
    std::string name(chars.begin(), chars.end());
    pieces.push_back({raw & 0x7FFFFFFFu, text.Offset(), std::string(what) + " string '" + name + "'"});
    return name;
}

// UTF-16 code units up to a NUL unit or the end of the units; unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::span<const std::uint8_t> bytes)
{
    std::string out;
    const auto unit = [&](std::size_t i) { return static_cast<char32_t>(bytes[2 * i] | bytes[2 * i + 1] << 8); };
    const std::size_t count = bytes.size() / 2;
    for (std::size_t i = 0; i < count && unit(i) != 0; ++i) {
        const char32_t code = unit(i);
        const bool high = code >= 0xD800 && code < 0xDC00;
        if (high && i + 1 < count && unit(i + 1) >= 0xDC00 && unit(i + 1) < 0xE000) {
            System::AppendUtf8(out, 0x10000 + ((code - 0xD800) << 10) + (unit(i + 1) - 0xDC00));
            ++i;
        } else {
            System::AppendUtf8(out, code >= 0xD800 && code < 0xE000 ? U'\uFFFD' : code);
        }
    }
    return out;
}

// One block of version information, its children read recursively.
struct TVersionBlock {
    std::string Key;
    std::uint16_t Type = 0;
    std::span<const std::uint8_t> Value;
    std::vector<TVersionBlock> Children;
};

constexpr int MaxVersionDepth = 3;

std::string ReadVersionKey(TByteReader& in, std::span<const std::uint8_t> bytes, std::size_t end)
{
    const std::size_t start = in.Offset();
    do {
        if (in.Offset() + 2 > end) in.Fail("version key has no terminating NUL");
    } while (in.U16("key") != 0);
    return Utf16ToUtf8(bytes.subspan(start, in.Offset() - start));
}

TVersionBlock ReadVersionBlock(TByteReader& in, std::span<const std::uint8_t> bytes, std::size_t limit, int depth)
{
    const std::size_t start = in.Offset();
    TVersionBlock block;
    const std::uint16_t length = in.U16("block length");
    const std::uint16_t valueLength = in.U16("value length");
    block.Type = in.U16("block type");
    if (length < 6 || start + length > limit)
        in.Fail("block length " + std::to_string(length) + " does not fit in its parent");
    const std::size_t end = start + length;
    block.Key = ReadVersionKey(in, bytes, end);
    in.AlignTo(4);
    const std::size_t valueBytes = block.Type == VS_TEXT ? 2u * valueLength : valueLength;
    if (in.Offset() + valueBytes > end)
        in.Fail("value of " + std::to_string(valueBytes) + " bytes of " + Sysutils::Quoted(block.Key) +
                " overruns its block");
    block.Value = in.Take(valueBytes, "value");
    while ((in.Offset() + 3) / 4 * 4 < end) {
        in.AlignTo(4);
        if (depth == MaxVersionDepth) in.Fail("version block " + Sysutils::Quoted(block.Key) + " nests too deeply");
        block.Children.push_back(ReadVersionBlock(in, bytes, end, depth + 1));
    }
    in.Seek(end);
    return block;
}

std::uint32_t Word(std::span<const std::uint8_t> bytes, std::size_t index)
{
    const std::size_t at = 4 * index;
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

std::array<std::uint16_t, 4> VersionWords(std::uint32_t high, std::uint32_t low)
{
    return {static_cast<std::uint16_t>(high >> 16), static_cast<std::uint16_t>(high & 0xFFFF),
            static_cast<std::uint16_t>(low >> 16), static_cast<std::uint16_t>(low & 0xFFFF)};
}

void ReadFixedPart(const TVersionBlock& root, TByteReader& in, TVersionInfo& info)
{
    if (root.Key != "VS_VERSION_INFO")
        in.Fail("version root is " + Sysutils::Quoted(root.Key) + ", not 'VS_VERSION_INFO'");
    if (root.Value.size() != 52) in.Fail("fixed part of " + std::to_string(root.Value.size()) + " bytes is not 52");
    if (Word(root.Value, 0) != VS_FFI_SIGNATURE) in.Fail("fixed part has no signature");
    info.FileVersion = VersionWords(Word(root.Value, 2), Word(root.Value, 3));
    info.ProductVersion = VersionWords(Word(root.Value, 4), Word(root.Value, 5));
    info.FileFlagsMask = Word(root.Value, 6);
    info.FileFlags = Word(root.Value, 7);
    info.FileOS = Word(root.Value, 8);
    info.FileType = Word(root.Value, 9);
    info.FileSubtype = Word(root.Value, 10);
    info.FileDateMS = Word(root.Value, 11);
    info.FileDateLS = Word(root.Value, 12);
}

void ReadStringTables(const TVersionBlock& stringFileInfo, TVersionInfo& info)
{
    for (const TVersionBlock& table : stringFileInfo.Children) {
        auto& out = info.StringTables.emplace_back();
        out.Name = table.Key;
        for (const TVersionBlock& entry : table.Children) out.Strings.emplace_back(entry.Key, Utf16ToUtf8(entry.Value));
    }
}

void ReadTranslations(const TVersionBlock& varFileInfo, TByteReader& in, TVersionInfo& info)
{
    for (const TVersionBlock& var : varFileInfo.Children) {
        if (var.Key != "Translation") continue;
        if (var.Value.size() % 4 != 0) in.Fail("translation list of " + std::to_string(var.Value.size()) + " bytes");
        for (std::size_t i = 0; i < var.Value.size() / 4; ++i) {
            const std::uint32_t pair = Word(var.Value, i);
            info.Translations.emplace_back(static_cast<std::uint16_t>(pair & 0xFFFF),
                                           static_cast<std::uint16_t>(pair >> 16));
        }
    }
}

}  // namespace

TResourceDirectory TResourceDirectory::Parse(std::span<const std::uint8_t> bytes, const std::string& where)
{
    TByteReader in(bytes, where);
    const auto signature = in.Take(4, "signature");
    if (std::string(signature.begin(), signature.end()) != "QVRS") in.Fail("no resource directory signature");
    const std::uint32_t version = in.U32("format version");
    if (version != 1) in.Fail("format version " + std::to_string(version) + " is not 1");
    const std::uint32_t count = in.U32("entry count");
    if (count > in.Remaining() / 20) in.Fail(std::to_string(count) + " entries do not fit in the directory");
    TResourceDirectory directory;
    std::set<std::tuple<std::string, std::string, std::uint16_t>> keys;
    std::vector<TPiece> pieces{{0, in.Offset() + std::size_t{20} * count, "the directory's header and entries"}};
    for (std::uint32_t i = 0; i < count; ++i) {
        TResource resource;
        resource.Type = ReadId(in, bytes, where, "type", pieces);
        resource.Name = ReadId(in, bytes, where, "name", pieces);
        const std::uint32_t language = in.U32("language");
        if (language > 0xFFFF) in.Fail("language " + std::to_string(language) + " is not a 16-bit id");
        resource.Language = static_cast<std::uint16_t>(language);
        const std::uint32_t offset = in.U32("data offset");
        const std::uint32_t size = in.U32("data size");
        TByteReader data(bytes, where);
        data.Seek(offset);
        const auto content = data.Take(size, "resource data");
        resource.Data.assign(content.begin(), content.end());
        const std::string named = "resource " + TypeText(resource.Type) + " " + NameText(resource.Name);
        if (!keys.emplace(IdKey(resource.Type), IdKey(resource.Name), resource.Language).second)
            in.Fail(named + " appears twice");
        pieces.push_back({offset, std::size_t{offset} + size, "the data of " + named});
        directory.items_.push_back(std::move(resource));
    }
    CheckApart(std::move(pieces), in);
    return directory;
}

const TResource* TResourceDirectory::Find(const TResourceId& type, const TResourceId& name,
                                          std::optional<std::uint16_t> language) const
{
    for (const TResource& resource : items_)
        if (SameResourceId(resource.Type, type) && SameResourceId(resource.Name, name) &&
            (!language || resource.Language == *language))
            return &resource;
    return nullptr;
}

std::string TypeText(const TResourceId& type)
{
    if (type.IsName()) return type.Name;
    for (const auto& [id, name] : StandardTypes)
        if (id == type.Id) return name;
    return std::to_string(type.Id);
}

std::string NameText(const TResourceId& name) { return name.IsName() ? name.Name : std::to_string(name.Id); }

TResourceId NameFromText(const std::string& text)
{
    if (text.empty()) throw Sysutils::EConvertError("Empty resource name");
    if (text.find_first_not_of("0123456789") != std::string::npos) return text;
    const unsigned long id = text.size() <= 5 ? std::stoul(text) : 0;
    if (id == 0 || id > 0xFFFF) throw Sysutils::EConvertError("Resource id " + text + " is outside 1 to 65535");
    return static_cast<std::uint32_t>(id);
}

TResourceId TypeFromText(const std::string& text)
{
    for (const auto& [id, name] : StandardTypes)
        if (Sysutils::SameText(text, name)) return id;
    return NameFromText(text);
}

std::string ReadUtf16Text(std::span<const std::uint8_t> bytes, const std::string& where)
{
    if (bytes.size() % 2 != 0)
        throw Sysutils::EReadError(where + ": UTF-16 text of " + std::to_string(bytes.size()) + " bytes is odd");
    return Utf16ToUtf8(bytes);
}

TVersionInfo ParseVersionInfo(std::span<const std::uint8_t> bytes, const std::string& where)
{
    TByteReader in(bytes, where);
    const TVersionBlock root = ReadVersionBlock(in, bytes, bytes.size(), 0);
    TVersionInfo info;
    ReadFixedPart(root, in, info);
    for (const TVersionBlock& child : root.Children) {
        if (child.Key == "StringFileInfo") ReadStringTables(child, info);
        if (child.Key == "VarFileInfo") ReadTranslations(child, in, info);
    }
    return info;
}

std::string VersionText(const std::array<std::uint16_t, 4>& version)
{
    return std::to_string(version[0]) + "." + std::to_string(version[1]) + "." + std::to_string(version[2]) + "." +
           std::to_string(version[3]);
}

QV_COUNTING_UNIT_ENTRIES()

}  // namespace Resources
