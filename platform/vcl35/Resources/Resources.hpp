#pragma once
// Module resources in the desktop system's model: a directory of (type, name, language) -> bytes,
// read from the file without running any of the module's code. On Linux it is kept in an ELF
// section of the module's own; on Win32 the same directory is the module's standard resources
// (.rsrc), generated from it while the module is built. This header is what a reader of
// resources needs; a module makes its own with ResourceBuilders.hpp.
//
// Sections: the section format and standard ids; resource ids and the directory; reading a
// module's directory and naming ids; UTF-16 text; version information.
//
// The section ".qvrsrc", all integers little-endian, offsets counted from the section's start:
//   header    12 bytes   "QVRS", u32 format version 1, u32 entry count N
//   entries   N x 20     u32 type, u32 name, u32 language, u32 data offset, u32 data size
//   strings              u16 length, then that many 8-bit characters, no terminator
//   data                 each resource's bytes, starting on a 4-byte boundary
// A type or name below 0x80000000 is an integer id (1 to 0xFFFF); with bit 31 set, its other bits
// are the offset of a string. A language is a 16-bit id, 0 for language neutral. No two entries
// share type, name and language; strings are compared ignoring ASCII case. No two pieces (the
// header with the entries, each string, each resource's data) share a byte.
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

// ---- Standard ids

constexpr std::uint32_t RT_BITMAP = 2;
constexpr std::uint32_t RT_ICON = 3;
constexpr std::uint32_t RT_RCDATA = 10;
constexpr std::uint32_t RT_GROUP_ICON = 14;
constexpr std::uint32_t RT_VERSION = 16;
constexpr std::uint16_t LANG_NEUTRAL = 0;

// ---- Resource ids and the directory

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
    TResourceDirectory() = default;
    // Resources as a module's reader found them, in its order.
    explicit TResourceDirectory(std::vector<TResource> items) : items_(std::move(items)) {}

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

// ---- Reading a module's directory, naming ids

// The module's resources; empty when the file has none. On Linux an ELF module's faults raise as
// TElfFile does, faults of its directory as Parse does (the TElfFile overload is Linux's only),
// and a PE module's as TPeFile does (PeFile.hpp). On Win32 TPeFile reads them too, never the
// system's loader, so that both targets give one verdict on the same file.
PACKAGE std::optional<TResourceDirectory> ReadModuleResources(const Elffile::TElfFile& module);
PACKAGE std::optional<TResourceDirectory> ReadModuleResources(const std::string& path);
// Where the module in the file keeps its resources, for messages about one without them:
// "resource section .qvrsrc" for an ELF module, "resource section .rsrc" for a PE module. Raises
// EFOpenError as ReadModuleResources does.
PACKAGE std::string ModuleResourcesPlace(const std::string& path);

// "RCDATA", "ICON", "GROUP_ICON", "VERSION", "BITMAP" for the standard types, the decimal id for
// other ids, the name itself for names.
PACKAGE std::string TypeText(const TResourceId& type);
PACKAGE std::string NameText(const TResourceId& name);
// The reverse: a standard type's name or a decimal number gives an id, other text a name. Empty
// text or a number outside 1 to 65535 raises EConvertError naming it.
PACKAGE TResourceId TypeFromText(const std::string& text);
PACKAGE TResourceId NameFromText(const std::string& text);

// ---- UTF-16 text

// The text up to its first NUL code unit, as UTF-8. An odd byte count raises EReadError.
PACKAGE std::string ReadUtf16Text(std::span<const std::uint8_t> bytes, const std::string& where);

// ---- Version information

// Block types and the fixed part's marks in the desktop system's version-information layout.
constexpr std::uint16_t VS_TEXT = 1;
constexpr std::uint16_t VS_BINARY = 0;
constexpr std::uint32_t VS_FFI_SIGNATURE = 0xFEEF04BD;
constexpr std::uint32_t VS_FFI_STRUCVERSION = 0x00010000;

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
// The four numbers joined by dots: "1.0.2.7".
PACKAGE std::string VersionText(const std::array<std::uint16_t, 4>& version);

void PACKAGE Initialize();
void PACKAGE Finalize();

}  // namespace Resources
