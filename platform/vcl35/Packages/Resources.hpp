#pragma once
// Module resources in the desktop system's model: a directory of (type, name, language) -> bytes,
// kept in an ELF section of the module's own so that it is read from the file without running
// any of the module's code. Besides the directory, this unit writes and reads the standard
// resource formats the packages carry: UTF-16 text, version information and 16-colour icons.
// Writing is constexpr: a module builds its directory while it is compiled (QV_MODULE_RESOURCES).
//
// The section ".qvrsrc", all integers little-endian, offsets counted from the section's start:
//   header    12 bytes   "QVRS", u32 format version 1, u32 entry count N
//   entries   N x 20     u32 type, u32 name, u32 language, u32 data offset, u32 data size
//   strings              u16 length, then that many 8-bit characters, no terminator
//   data                 each resource's bytes, starting on a 4-byte boundary
// A type or name below 0x80000000 is an integer id (1 to 0xFFFF); with bit 31 set, its other bits
// are the offset of a string. A language is a 16-bit id, 0 for language neutral. No two entries
// share type, name and language; strings are compared ignoring ASCII case.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <quorventa/Elffile.hpp>
#include <quorventa/Sysutils.hpp>

#define QV_RESOURCE_SECTION ".qvrsrc"

namespace Resources {

constexpr std::uint32_t RT_BITMAP = 2;
constexpr std::uint32_t RT_ICON = 3;
constexpr std::uint32_t RT_RCDATA = 10;
constexpr std::uint32_t RT_GROUP_ICON = 14;
constexpr std::uint32_t RT_VERSION = 16;
constexpr std::uint16_t LANG_NEUTRAL = 0;

// Types of this unit come in two forms: with owned strings for what is read from files, and with
// views of literals for the definitions a module writes while it is compiled, where not every
// compiler can hold a std::string.

// An integer id, or a name when Name is not empty.
template <class Text>
struct TBasicResourceId {
    std::uint32_t Id = 0;
    Text Name;

    constexpr TBasicResourceId() = default;
    constexpr TBasicResourceId(std::uint32_t id) : Id(id) {}
    constexpr TBasicResourceId(const char* name) : Name(name) {}
    constexpr TBasicResourceId(Text name) : Name(std::move(name)) {}
    constexpr bool IsName() const { return !Name.empty(); }
};
using TResourceId = TBasicResourceId<std::string>;

template <class A, class B>
constexpr bool SameResourceId(const TBasicResourceId<A>& a, const TBasicResourceId<B>& b)
{
    if (a.IsName() != b.IsName()) return false;
    if (!a.IsName()) return a.Id == b.Id;
    return Sysutils::SameText(a.Name, b.Name);
}

template <class Text>
struct TBasicResource {
    TBasicResourceId<Text> Type;
    TBasicResourceId<Text> Name;
    std::uint16_t Language = LANG_NEUTRAL;
    std::vector<std::uint8_t> Data;
};
using TResource = TBasicResource<std::string>;
using TResourceDefinition = TBasicResource<std::string_view>;

class PACKAGE TResourceDirectory {
public:
    // Raises EReadError naming where, the fault and its offset when the bytes are not a
    // well-formed directory.
    static TResourceDirectory Parse(std::span<const std::uint8_t> bytes, const std::string& where);

    const std::vector<TResource>& Items() const { return items_; }
    // The resource of that type and name in the given language or, without one, in the first
    // language the directory holds; null when there is none.
    const TResource* Find(const TResourceId& type, const TResourceId& name,
                          std::optional<std::uint16_t> language = std::nullopt) const;

private:
    std::vector<TResource> items_;
};

// The module's resources; empty when the file has no resource section. Faults of the file raise
// as TElfFile does, faults of the directory as Parse does.
PACKAGE std::optional<TResourceDirectory> ReadModuleResources(const Elffile::TElfFile& module);
PACKAGE std::optional<TResourceDirectory> ReadModuleResources(const std::string& path);

// "RCDATA", "ICON", "GROUP_ICON", "VERSION", "BITMAP" for the standard types, the decimal id for
// other ids, the name itself for names.
PACKAGE std::string TypeText(const TResourceId& type);
PACKAGE std::string NameText(const TResourceId& name);
// The reverse: a standard type's name or a decimal number gives an id, other text a name. Empty
// text or a number outside 1 to 65535 raises EConvertError naming it.
PACKAGE TResourceId TypeFromText(const std::string& text);
PACKAGE TResourceId NameFromText(const std::string& text);

// The text up to its first NUL code unit, as UTF-8. An odd byte count raises EReadError.
PACKAGE std::string ReadUtf16Text(std::span<const std::uint8_t> bytes, const std::string& where);

// The version resource's content: the fixed part, string tables and translations.
template <class Text>
struct TBasicVersionStringTable {
    Text Name;  // language and code page in hex, "041004E4"
    std::vector<std::pair<Text, Text>> Strings;
};

template <class Text>
struct TBasicVersionInfo {
    std::array<std::uint16_t, 4> FileVersion{};
    std::array<std::uint16_t, 4> ProductVersion{};
    std::uint32_t FileFlagsMask = 0;
    std::uint32_t FileFlags = 0;
    std::uint32_t FileOS = 0;
    std::uint32_t FileType = 0;
    std::uint32_t FileSubtype = 0;
    std::uint32_t FileDateMS = 0;
    std::uint32_t FileDateLS = 0;
    std::vector<TBasicVersionStringTable<Text>> StringTables;
    // Language and code page pairs.
    std::vector<std::pair<std::uint16_t, std::uint16_t>> Translations;
};
using TVersionInfo = TBasicVersionInfo<std::string>;
using TVersionDefinition = TBasicVersionInfo<std::string_view>;

// Raises EReadError naming where and the fault when the bytes are not version information.
PACKAGE TVersionInfo ParseVersionInfo(std::span<const std::uint8_t> bytes, const std::string& where);
// "0.1.1.11"
PACKAGE std::string VersionText(const std::array<std::uint16_t, 4>& version);

// A 16-colour icon picture: rows top first, one character a pixel, a hexadecimal digit for a
// palette index or '.' for a transparent pixel.
struct TIcon16 {
    std::array<std::uint32_t, 16> Palette{};  // 0x00RRGGBB
    std::vector<std::string_view> Rows;
};

namespace Detail {

// Little-endian output that works at compile time; faults raise EConvertError at run time and
// stop the compilation at compile time.
class TByteWriter {
public:
    constexpr void U8(std::uint8_t value) { Bytes.push_back(value); }
    constexpr void U16(std::uint16_t value)
    {
        U8(static_cast<std::uint8_t>(value & 0xFF));
        U8(static_cast<std::uint8_t>(value >> 8));
    }
    constexpr void U32(std::uint32_t value)
    {
        U16(static_cast<std::uint16_t>(value & 0xFFFF));
        U16(static_cast<std::uint16_t>(value >> 16));
    }
    constexpr void Append(const std::vector<std::uint8_t>& bytes)
    {
        Bytes.insert(Bytes.end(), bytes.begin(), bytes.end());
    }
    constexpr void Text(std::string_view text)
    {
        for (const char c : text) U8(static_cast<std::uint8_t>(c));
    }
    // ASCII as UTF-16 code units, then a NUL unit.
    constexpr void Utf16(std::string_view ascii)
    {
        for (const char c : ascii) {
            if (static_cast<unsigned char>(c) >= 0x80)
                throw Sysutils::EConvertError("Text " + Sysutils::Quoted(ascii) + " is not ASCII");
            U16(static_cast<std::uint16_t>(c));
        }
        U16(0);
    }
    constexpr void AlignTo(std::size_t boundary)
    {
        while (Bytes.size() % boundary != 0) U8(0);
    }
    constexpr void PatchU16(std::size_t at, std::uint16_t value)
    {
        Bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
        Bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
    }
    constexpr void PatchU32(std::size_t at, std::uint32_t value)
    {
        PatchU16(at, static_cast<std::uint16_t>(value & 0xFFFF));
        PatchU16(at + 2, static_cast<std::uint16_t>(value >> 16));
    }
    constexpr std::size_t Size() const { return Bytes.size(); }
    constexpr std::uint16_t SizeSince(std::size_t start) const
    {
        if (Size() - start > 0xFFFF)
            throw Sysutils::EConvertError("Block of " + std::to_string(Size() - start) + " bytes exceeds 65535");
        return static_cast<std::uint16_t>(Size() - start);
    }

    std::vector<std::uint8_t> Bytes;
};

// Little-endian input over bytes from outside: every read is checked, a fault raises EReadError
// naming where, the fault and the offset.
class TByteReader {
public:
    TByteReader(std::span<const std::uint8_t> bytes, std::string where) : bytes_(bytes), where_(std::move(where)) {}

    std::size_t Offset() const { return offset_; }
    std::size_t Remaining() const { return bytes_.size() - offset_; }
    void Seek(std::size_t offset)
    {
        if (offset > bytes_.size())
            throw Sysutils::EReadError(where_ + ": offset " + std::to_string(offset) + " lies beyond the end (" +
                                       std::to_string(bytes_.size()) + " bytes)");
        offset_ = offset;
    }
    std::span<const std::uint8_t> Take(std::size_t count, const char* what)
    {
        if (count > Remaining())
            Fail(std::string(what) + " of " + std::to_string(count) + " bytes reaches beyond the end");
        const auto part = bytes_.subspan(offset_, count);
        offset_ += count;
        return part;
    }
    std::uint8_t U8(const char* what) { return Take(1, what)[0]; }
    std::uint16_t U16(const char* what)
    {
        const auto b = Take(2, what);
        return static_cast<std::uint16_t>(b[0] | b[1] << 8);
    }
    std::uint32_t U32(const char* what)
    {
        const auto b = Take(4, what);
        return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
               static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
    }
    // 8-bit characters up to a NUL, which is consumed.
    std::string CString(const char* what)
    {
        const std::size_t start = offset_;
        while (offset_ < bytes_.size() && bytes_[offset_] != 0) ++offset_;
        if (offset_ == bytes_.size()) {
            offset_ = start;
            Fail(std::string(what) + " has no terminating NUL");
        }
        ++offset_;
        return std::string(reinterpret_cast<const char*>(bytes_.data()) + start, offset_ - 1 - start);
    }
    void AlignTo(std::size_t boundary)
    {
        Seek(std::min(bytes_.size(), (offset_ + boundary - 1) / boundary * boundary));
    }
    [[noreturn]] void Fail(const std::string& what) const
    {
        throw Sysutils::EReadError(where_ + ": " + what + " at offset " + std::to_string(offset_));
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::string where_;
    std::size_t offset_ = 0;
};

// One block of version information: header, key, padding, value, then its children, each on a
// 4-byte boundary; its length is patched in once the children are written.
template <class Value, class Children>
constexpr void VersionBlock(TByteWriter& out, std::string_view key, std::uint16_t type, Value writeValue,
                            Children writeChildren)
{
    out.AlignTo(4);
    const std::size_t start = out.Size();
    out.U16(0);
    out.U16(0);
    out.U16(type);
    out.Utf16(key);
    out.AlignTo(4);
    const std::uint16_t valueLength = writeValue(out);
    writeChildren(out);
    out.PatchU16(start, out.SizeSince(start));
    out.PatchU16(start + 2, valueLength);
}

constexpr int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace Detail

constexpr std::uint16_t VS_TEXT = 1;
constexpr std::uint16_t VS_BINARY = 0;
constexpr std::uint32_t VS_FFI_SIGNATURE = 0xFEEF04BD;
constexpr std::uint32_t VS_FFI_STRUCVERSION = 0x00010000;

// ASCII text as UTF-16 code units followed by one NUL unit.
constexpr std::vector<std::uint8_t> Utf16Text(std::string_view ascii)
{
    Detail::TByteWriter out;
    out.Utf16(ascii);
    return out.Bytes;
}

constexpr std::vector<std::uint8_t> UInt32Bytes(std::uint32_t value)
{
    Detail::TByteWriter out;
    out.U32(value);
    return out.Bytes;
}

// The desktop system's version-information layout. Text values are ASCII; a string's value
// length counts its code units with the NUL, so an empty value has length 1.
template <class Text>
constexpr std::vector<std::uint8_t> BuildVersionInfo(const TBasicVersionInfo<Text>& info)
{
    using Detail::TByteWriter;
    const auto versionWord = [](const std::array<std::uint16_t, 4>& v, int high) {
        return static_cast<std::uint32_t>(v[high]) << 16 | v[high + 1];
    };
    const auto noValue = [](TByteWriter&) -> std::uint16_t { return 0; };
    const auto noChildren = [](TByteWriter&) {};
    const auto fixedPart = [&](TByteWriter& out) -> std::uint16_t {
        const std::size_t start = out.Size();
        for (const std::uint32_t word :
             {VS_FFI_SIGNATURE, VS_FFI_STRUCVERSION, versionWord(info.FileVersion, 0), versionWord(info.FileVersion, 2),
              versionWord(info.ProductVersion, 0), versionWord(info.ProductVersion, 2), info.FileFlagsMask,
              info.FileFlags, info.FileOS, info.FileType, info.FileSubtype, info.FileDateMS, info.FileDateLS})
            out.U32(word);
        return out.SizeSince(start);
    };
    const auto stringTables = [&](TByteWriter& out) {
        for (const TBasicVersionStringTable<Text>& table : info.StringTables)
            Detail::VersionBlock(out, table.Name, VS_TEXT, noValue, [&](TByteWriter& tableOut) {
                for (const std::pair<Text, Text>& entry : table.Strings)
                    Detail::VersionBlock(
                        tableOut, entry.first, VS_TEXT,
                        [&](TByteWriter& valueOut) -> std::uint16_t {
                            valueOut.Utf16(entry.second);
                            return static_cast<std::uint16_t>(entry.second.size() + 1);
                        },
                        noChildren);
            });
    };
    const auto translations = [&](TByteWriter& out) -> std::uint16_t {
        for (const auto& [language, codePage] : info.Translations) {
            out.U16(language);
            out.U16(codePage);
        }
        return static_cast<std::uint16_t>(info.Translations.size() * 4);
    };
    TByteWriter out;
    Detail::VersionBlock(out, "VS_VERSION_INFO", VS_BINARY, fixedPart, [&](TByteWriter& rootOut) {
        Detail::VersionBlock(rootOut, "StringFileInfo", VS_TEXT, noValue, stringTables);
        Detail::VersionBlock(rootOut, "VarFileInfo", VS_TEXT, noValue, [&](TByteWriter& varOut) {
            Detail::VersionBlock(varOut, "Translation", VS_BINARY, translations, noChildren);
        });
    });
    return out.Bytes;
}

// The icon image (RT_ICON): BITMAPINFOHEADER with the doubled height, the palette, the colour
// rows and the transparency mask rows, both bottom row first and padded to 32 bits.
constexpr std::vector<std::uint8_t> BuildIconImage(const TIcon16& icon)
{
    const std::size_t height = icon.Rows.size();
    const std::size_t width = height ? icon.Rows[0].size() : 0;
    if (width == 0 || width > 255 || height > 255)
        throw Sysutils::EConvertError("Icon of " + std::to_string(width) + " x " + std::to_string(height) +
                                      " pixels is not 1 to 255 pixels wide and high");
    const std::size_t colorStride = (width * 4 + 31) / 32 * 4;
    const std::size_t maskStride = (width + 31) / 32 * 4;
    Detail::TByteWriter out;
    for (const std::uint32_t word : {40u, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(2 * height)})
        out.U32(word);
    out.U16(1);
    out.U16(4);
    const auto imageSize = static_cast<std::uint32_t>((colorStride + maskStride) * height);
    for (const std::uint32_t word : {0u, imageSize, 0u, 0u, 0u, 0u}) out.U32(word);
    for (const std::uint32_t color : icon.Palette) {
        out.U8(static_cast<std::uint8_t>(color & 0xFF));
        out.U8(static_cast<std::uint8_t>(color >> 8 & 0xFF));
        out.U8(static_cast<std::uint8_t>(color >> 16 & 0xFF));
        out.U8(0);
    }
    const auto pixel = [&](std::size_t x, std::size_t y) {
        const std::string_view row = icon.Rows[height - 1 - y];
        if (row.size() != width)
            throw Sysutils::EConvertError("Icon row " + std::to_string(height - y) + " is not " +
                                          std::to_string(width) + " pixels wide");
        const int index = row[x] == '.' ? -1 : Detail::HexDigit(row[x]);
        if (row[x] != '.' && index < 0)
            throw Sysutils::EConvertError("Icon pixel " + Sysutils::Quoted(std::string(1, row[x])) +
                                          " is neither a hex digit nor '.'");
        return index;
    };
    for (std::size_t y = 0; y < height; ++y) {
        const std::size_t start = out.Size();
        for (std::size_t x = 0; x < width; x += 2) {
            const int left = std::max(pixel(x, y), 0);
            const int right = x + 1 < width ? std::max(pixel(x + 1, y), 0) : 0;
            out.U8(static_cast<std::uint8_t>(left << 4 | right));
        }
        while (out.Size() - start < colorStride) out.U8(0);
    }
    for (std::size_t y = 0; y < height; ++y) {
        std::vector<std::uint8_t> row(maskStride, 0);
        for (std::size_t x = 0; x < width; ++x)
            if (pixel(x, y) < 0) row[x / 8] = static_cast<std::uint8_t>(row[x / 8] | 0x80 >> (x % 8));
        out.Append(row);
    }
    return out.Bytes;
}

// Adds an icon as the desktop system stores one: the image (RT_ICON, integer name imageId) and
// the directory that names it (RT_GROUP_ICON, name group), both in one language.
constexpr void AddIcon(std::vector<TResourceDefinition>& resources, std::string_view group, std::uint16_t language,
                       std::uint16_t imageId, const TIcon16& icon)
{
    std::vector<std::uint8_t> image = BuildIconImage(icon);
    Detail::TByteWriter directory;
    directory.U16(0);
    directory.U16(1);
    directory.U16(1);
    directory.U8(static_cast<std::uint8_t>(icon.Rows[0].size()));
    directory.U8(static_cast<std::uint8_t>(icon.Rows.size()));
    directory.U8(16);
    directory.U8(0);
    directory.U16(1);
    directory.U16(4);
    directory.U32(static_cast<std::uint32_t>(image.size()));
    directory.U16(imageId);
    resources.push_back({RT_ICON, imageId, language, std::move(image)});
    resources.push_back({RT_GROUP_ICON, group, language, std::move(directory.Bytes)});
}

// The section's bytes for these resources, in their order (format above). Duplicates, ids
// outside 1 to 0xFFFF and sizes beyond the format's offsets raise EConvertError.
template <class Text>
constexpr std::vector<std::uint8_t> BuildDirectory(const std::vector<TBasicResource<Text>>& resources)
{
    const auto describe = [](const TBasicResource<Text>& r) {
        const auto text = [](const TBasicResourceId<Text>& id) {
            return id.IsName() ? std::string(id.Name) : std::to_string(id.Id);
        };
        return text(r.Type) + "/" + text(r.Name) + "/" + std::to_string(r.Language);
    };
    for (std::size_t i = 0; i < resources.size(); ++i)
        for (std::size_t j = i + 1; j < resources.size(); ++j)
            if (SameResourceId(resources[i].Type, resources[j].Type) &&
                SameResourceId(resources[i].Name, resources[j].Name) && resources[i].Language == resources[j].Language)
                throw Sysutils::EConvertError("Resource " + describe(resources[i]) + " is defined twice");
    Detail::TByteWriter out;
    out.Text("QVRS");
    out.U32(1);
    out.U32(static_cast<std::uint32_t>(resources.size()));
    const std::size_t entries = out.Size();
    for (std::size_t i = 0; i < resources.size() * 5; ++i) out.U32(0);
    const auto writeId = [&](const TBasicResourceId<Text>& id, std::size_t field) {
        if (!id.IsName()) {
            if (id.Id == 0 || id.Id > 0xFFFF)
                throw Sysutils::EConvertError("Resource id " + std::to_string(id.Id) + " is outside 1 to 65535");
            out.PatchU32(field, id.Id);
            return;
        }
        if (id.Name.size() > 0xFFFF)
            throw Sysutils::EConvertError("Resource name " + Sysutils::Quoted(id.Name) + " is too long");
        out.PatchU32(field, 0x80000000u | static_cast<std::uint32_t>(out.Size()));
        out.U16(static_cast<std::uint16_t>(id.Name.size()));
        out.Text(id.Name);
    };
    for (std::size_t i = 0; i < resources.size(); ++i) {
        const std::size_t entry = entries + 20 * i;
        writeId(resources[i].Type, entry);
        writeId(resources[i].Name, entry + 4);
        out.PatchU32(entry + 8, resources[i].Language);
    }
    for (std::size_t i = 0; i < resources.size(); ++i) {
        out.AlignTo(4);
        const std::size_t entry = entries + 20 * i;
        out.PatchU32(entry + 12, static_cast<std::uint32_t>(out.Size()));
        out.PatchU32(entry + 16, static_cast<std::uint32_t>(resources[i].Data.size()));
        out.Append(resources[i].Data);
    }
    if (out.Size() >= 0x80000000u)
        throw Sysutils::EConvertError("Resource directory of " + std::to_string(out.Size()) + " bytes is too large");
    return out.Bytes;
}

template <std::vector<std::uint8_t> (*Build)()>
consteval std::size_t BuiltSize()
{
    const std::vector<std::uint8_t> built = Build();
    return built.size();
}

// Definitions written out as a braced list.
constexpr std::vector<std::uint8_t> BuildDirectory(const std::vector<TResourceDefinition>& resources)
{
    return BuildDirectory<std::string_view>(resources);
}
constexpr std::vector<std::uint8_t> BuildVersionInfo(const TVersionDefinition& info)
{
    return BuildVersionInfo<std::string_view>(info);
}

// The bytes Build returns, as a constant array, computed while compiling.
template <std::vector<std::uint8_t> (*Build)()>
consteval auto FreezeBytes()
{
    std::array<std::uint8_t, BuiltSize<Build>()> bytes{};
    const std::vector<std::uint8_t> built = Build();
    for (std::size_t i = 0; i < built.size(); ++i) bytes[i] = built[i];
    return bytes;
}

void PACKAGE Initialize();
void PACKAGE Finalize();

}  // namespace Resources

// Places the directory that Build returns in the module's resource section. Once per module: the
// section must hold nothing else.
#define QV_MODULE_RESOURCES(Build)                                                   \
    namespace {                                                                       \
    [[gnu::section(QV_RESOURCE_SECTION), gnu::used]] constexpr auto qvModuleResources = \
        ::Resources::FreezeBytes<Build>();                                            \
    }
