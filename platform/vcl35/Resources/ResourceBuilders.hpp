#pragma once
// The compile-time builders with which a module makes its resources (the formats are described in
// Resources.hpp): every one is constexpr where the target's standard library allows
// (QV_CONSTEXPR_CONTAINERS, <quorventa/Platform.hpp>), so that a module's resource section is
// filled while it is compiled and a fault in a definition stops the compilation.
//
// Sections: byte output; text and numbers; version information; icons; the directory and the
// module's section; package information; QV_MODULE_RESOURCES.
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <quorventa/Packages.hpp>
#include <quorventa/Resources.hpp>
#include <quorventa/Sysutils.hpp>

namespace Resources {

// ---- Byte output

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

// ---- Text and numbers

// ASCII text as UTF-16 code units followed by one NUL unit.
QV_CONSTEXPR_CONTAINERS std::vector<std::uint8_t> Utf16Text(std::string_view ascii)
{
    Detail::TByteWriter out;
    out.Utf16(ascii);
    return out.Bytes;
}

QV_CONSTEXPR_CONTAINERS std::vector<std::uint8_t> UInt32Bytes(std::uint32_t value)
{
    Detail::TByteWriter out;
    out.U32(value);
    return out.Bytes;
}

// ---- Version information

// The desktop system's version-information layout. Text values are ASCII; a string's value
// length counts its code units with the NUL, so an empty value has length 1.
template <class Text>
QV_CONSTEXPR_CONTAINERS std::vector<std::uint8_t> BuildVersionInfo(const TBasicVersionInfo<Text>& info)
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

QV_CONSTEXPR_CONTAINERS std::vector<std::uint8_t> BuildVersionInfo(const TVersionDefinition& info)
{
    return BuildVersionInfo<std::string_view>(info);
}

// ---- Icons

// A 16-colour icon picture: rows top first, one character a pixel, a hexadecimal digit for a
// palette index or '.' for a transparent pixel.
struct TIcon16 {
    std::array<std::uint32_t, 16> Palette{};  // 0x00RRGGBB
    std::vector<std::string_view> Rows;
};

// The icon image (RT_ICON): BITMAPINFOHEADER with the doubled height, the palette, the colour
// rows and the transparency mask rows, both bottom row first and padded to 32 bits.
QV_CONSTEXPR_CONTAINERS std::vector<std::uint8_t> BuildIconImage(const TIcon16& icon)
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
QV_CONSTEXPR_CONTAINERS void AddIcon(std::vector<TResourceDefinition>& resources, std::string_view group,
                                     std::uint16_t language, std::uint16_t imageId, const TIcon16& icon)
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

// ---- The directory and the module's section

// The section's bytes for these resources, in their order (the format is in Resources.hpp). Duplicates, ids
// outside 1 to 0xFFFF and sizes beyond the format's offsets raise EConvertError.
template <class Text>
QV_CONSTEXPR_CONTAINERS std::vector<std::uint8_t> BuildDirectory(const std::vector<TBasicResource<Text>>& resources)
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

// Definitions written out as a braced list.
QV_CONSTEXPR_CONTAINERS std::vector<std::uint8_t> BuildDirectory(const std::vector<TResourceDefinition>& resources)
{
    return BuildDirectory<std::string_view>(resources);
}

// Build is a function returning std::vector<std::uint8_t>, taken as any constant so that nothing
// here is checked before a target with constexpr containers instantiates it.
template <auto Build>
consteval std::size_t BuiltSize()
{
    const auto built = Build();
    return built.size();
}

// The bytes Build returns, as a constant array, computed while compiling.
template <auto Build>
consteval auto FreezeBytes()
{
    std::array<std::uint8_t, BuiltSize<Build>()> bytes{};
    const auto built = Build();
    for (std::size_t i = 0; i < built.size(); ++i) bytes[i] = built[i];
    return bytes;
}

}  // namespace Resources

namespace Packages {

// ---- Package information

// The PACKAGEINFO layout: u32 flags; i32 requires count, then per package a hash byte and its
// NUL-terminated name; i32 contains count, then per unit a flags byte, a hash byte and its
// NUL-terminated name. Hash bytes are written 0. A name that is not an identifier raises
// EConvertError.
template <class Text>
QV_CONSTEXPR_CONTAINERS std::vector<std::uint8_t> BuildPackageInfo(const TBasicPackageInfo<Text>& info)
{
    Resources::Detail::TByteWriter out;
    const auto name = [&](std::string_view text) {
        if (!Sysutils::IsValidIdent(text))
            throw Sysutils::EConvertError("Package information name " + Sysutils::Quoted(text) +
                                          " is not an identifier");
        out.Text(text);
        out.U8(0);
    };
    out.U32(info.Flags);
    out.U32(static_cast<std::uint32_t>(info.Requires.size()));
    for (const Text& package : info.Requires) {
        out.U8(0);
        name(package);
    }
    out.U32(static_cast<std::uint32_t>(info.Contains.size()));
    for (const TBasicContainedUnit<Text>& unit : info.Contains) {
        out.U8(unit.Flags);
        out.U8(0);
        name(unit.Name);
    }
    return out.Bytes;
}

// A definition written out as a braced list.
QV_CONSTEXPR_CONTAINERS std::vector<std::uint8_t> BuildPackageInfo(const TPackageDefinition& info)
{
    return BuildPackageInfo<std::string_view>(info);
}

// The resources of a runtime package that only needs to be told apart by the loader and the
// designer: its package information (contained units from its own unit table) and description.
QV_CONSTEXPR_CONTAINERS std::vector<std::uint8_t> BuildRuntimePackageResources(
    std::vector<std::string_view> requiredPackages, std::span<const TUnitEntry> ownUnits, std::string_view description)
{
    TPackageDefinition info{pfPackageModule | pfNeverBuild, std::move(requiredPackages), {}};
    for (const TUnitEntry& unit : ownUnits) info.Contains.push_back({0, unit.Name});
    return Resources::BuildDirectory({
        {Resources::RT_RCDATA, "PACKAGEINFO", Resources::LANG_NEUTRAL, BuildPackageInfo(info)},
        {Resources::RT_RCDATA, "DESCRIPTION", Resources::LANG_NEUTRAL, Resources::Utf16Text(description)},
    });
}

}  // namespace Packages

// ---- QV_MODULE_RESOURCES

// Places the directory that Build returns in the module's resource section. Once per module: the
// section must hold nothing else.
#define QV_MODULE_RESOURCES(Build)                                                      \
    namespace {                                                                         \
    [[gnu::section(QV_RESOURCE_SECTION), gnu::used]] constexpr auto qvModuleResources = \
        QV_MODULE_RESOURCE_BYTES(Build);                                                \
    }
