/*
 * Reads a module's resources and export names on Windows, for tests to compare with. The
 * constructor maps the file as data, and both readers work on that one mapping until the
 * destructor frees it. Resources come from the system's own enumeration, nested by type, name and
 * language, with one TCollector passed through the callbacks to hold the type and name in progress
 * and the items found. Export names are read straight from the mapped image's headers and tables.
 */
#include "SystemModule.hpp"

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace QvTest {

namespace {

using Resources::TResource;
using Resources::TResourceDirectory;
using Resources::TResourceId;

// The first call, given no buffer, only measures; the second fills a string of exactly that size.
// The length is passed explicitly, so no terminator is counted. An empty text measures 0 and gives
// an empty string.
std::string Utf16ToUtf8(std::wstring_view text)
{
    const int size =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), size, nullptr,
                          nullptr);
    return narrow;
}

std::wstring Utf8ToUtf16(const std::string& text)
{
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

// With the system's error code.
[[noreturn]] void Fail(const std::string& what)
{
    throw std::runtime_error(what + " (error " + std::to_string(::GetLastError()) + ")");
}

TResourceId IdOf(LPCWSTR id)
{
    // An integer id is a pointer whose value fits in 16 bits, so this test must come before
    // anything reads the id as a string: MAKEINTRESOURCEW(10) gives 10.
    if (IS_INTRESOURCE(id)) return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(id));
    return Utf16ToUtf8(id);
}

// The system's ids for a resource: an integer id stays one, a name is its UTF-16 text.
struct TSystemId {
    explicit TSystemId(const TResourceId& id) : Text(id.IsName() ? Utf8ToUtf16(id.Name) : L"")
    {
        // For a name this points into the object's own Text, so it holds only while the object
        // lives.
        Pointer = id.IsName() ? Text.c_str() : MAKEINTRESOURCEW(id.Id);
    }
    std::wstring Text;
    LPCWSTR Pointer;
};

// What the system's enumeration found. An error may not pass through the system's frames, so a
// callback keeps it here and ends the enumeration, and the caller raises it.
struct TCollector {
    HMODULE Module;
    std::string Path;
    std::vector<TResource> Items;
    TResourceId Type;
    TResourceId Name;
    std::exception_ptr Failure;
};

// Runs one callback's step on the collector and turns its outcome into the callback's answer: TRUE
// goes on with the enumeration, FALSE ends it.
template <class Step>
BOOL Collecting(LONG_PTR collector, Step step)
{
    auto& state = *reinterpret_cast<TCollector*>(collector);
    try {
        step(state);
        return TRUE;
    } catch (...) {
        state.Failure = std::current_exception();
        return FALSE;
    }
}

BOOL CALLBACK CollectLanguage(HMODULE module, LPCWSTR, LPCWSTR, WORD language, LONG_PTR collector)
{
    return Collecting(collector, [&](TCollector& state) {
        // The ids are rebuilt from what the two outer callbacks stored, in the form the system's
        // lookup takes.
        const TSystemId type(state.Type);
        const TSystemId name(state.Name);
        const HRSRC found = ::FindResourceExW(module, type.Pointer, name.Pointer, language);
        const HGLOBAL loaded = found ? ::LoadResource(module, found) : nullptr;
        const auto* bytes = static_cast<const std::uint8_t*>(loaded ? ::LockResource(loaded) : nullptr);
        // A null from any of the three calls above ends up here.
        if (!bytes)
            Fail(state.Path + ": resource " + Resources::TypeText(state.Type) + " " + Resources::NameText(state.Name) +
                 " cannot be loaded");
        TResource resource{state.Type, state.Name, language, {}};
        // Copied, since the locked bytes belong to the mapping and the resource may outlive it.
        resource.Data.assign(bytes, bytes + ::SizeofResource(module, found));
        state.Items.push_back(std::move(resource));
    });
}

BOOL CALLBACK CollectName(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR collector)
{
    return Collecting(collector, [&](TCollector& state) {
        // Set before the nested enumeration, whose callback reads it.
        state.Name = IdOf(name);
        ::EnumResourceLanguagesExW(module, type, name, CollectLanguage, collector, 0, 0);
        // A failure further in has ended only the inner enumeration. Raising it again lets
        // Collecting answer FALSE at this level too, and so on outwards.
        if (state.Failure) std::rethrow_exception(state.Failure);
    });
}

BOOL CALLBACK CollectType(HMODULE module, LPWSTR type, LONG_PTR collector)
{
    return Collecting(collector, [&](TCollector& state) {
        state.Type = IdOf(type);
        ::EnumResourceNamesExW(module, type, CollectName, collector, 0, 0);
        if (state.Failure) std::rethrow_exception(state.Failure);
    });
}

// The mapped image's base: the system marks the handle of a module mapped as data in its low bits.
const std::uint8_t* ImageBase(void* module)
{
    return reinterpret_cast<const std::uint8_t*>(reinterpret_cast<std::uintptr_t>(module) & ~std::uintptr_t{3});
}

}  // namespace

TSystemModule::TSystemModule(const std::string& path) : path_(path)
{
    // Mapped as an image, sections lie at their RVAs, which Exports adds to the base; mapped as
    // data, none of the module's code runs.
    module_ =
        ::LoadLibraryExW(Utf8ToUtf16(path).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    // A throw here means the destructor does not run, so FreeLibrary never gets a null handle.
    if (!module_) Fail("cannot map " + path + " as data");
}

TSystemModule::~TSystemModule() { ::FreeLibrary(static_cast<HMODULE>(module_)); }

std::optional<TResourceDirectory> TSystemModule::Resources() const
{
    TCollector collector{static_cast<HMODULE>(module_), path_, {}, {}, {}, {}};
    ::EnumResourceTypesExW(collector.Module, CollectType, reinterpret_cast<LONG_PTR>(&collector), 0, 0);
    if (collector.Failure) std::rethrow_exception(collector.Failure);
    // A module without resources gives no directory rather than an empty one.
    if (collector.Items.empty()) return std::nullopt;
    return TResourceDirectory(std::move(collector.Items));
}

std::vector<std::string> TSystemModule::Exports() const
{
    const std::uint8_t* base = ImageBase(module_);
    const auto fail = [&](const char* what) -> void {
        throw std::runtime_error(path_ + " has an export table that " + what);
    };
    IMAGE_DOS_HEADER dos;
    // Headers and tables are copied out rather than read through a cast pointer, as their
    // addresses need not be aligned for the type.
    std::memcpy(&dos, base, sizeof dos);
    IMAGE_NT_HEADERS32 headers;
    std::memcpy(&headers, base + dos.e_lfanew, sizeof headers);
    const std::uint32_t imageSize = headers.OptionalHeader.SizeOfImage;
    // The header may hold fewer directories than the array has room for; the export entry has
    // index 0, so a count of 0 means there is none.
    if (headers.OptionalHeader.NumberOfRvaAndSizes <= IMAGE_DIRECTORY_ENTRY_EXPORT) return {};
    const IMAGE_DATA_DIRECTORY place = headers.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    if (place.VirtualAddress == 0) return {};
    const auto inside = [&](std::uint64_t rva, std::uint64_t size) {
        // Subtracting after the first test cannot wrap, as adding could. With an image of 0x2000
        // bytes, 8 bytes at 0x1FF8 fit and 9 do not.
        return rva <= imageSize && size <= imageSize - rva;
    };
    if (!inside(place.VirtualAddress, sizeof(IMAGE_EXPORT_DIRECTORY))) fail("lies outside the image");
    IMAGE_EXPORT_DIRECTORY table;
    std::memcpy(&table, base + place.VirtualAddress, sizeof table);
    // Widened before multiplying: in 32 bits, 0x40000001 names of 4 bytes would wrap to 4 and
    // pass.
    if (!inside(table.AddressOfNames, std::uint64_t{table.NumberOfNames} * 4)) fail("names lie outside the image");
    std::vector<std::string> names;
    // The table holds the RVA of each name; exports known by ordinal alone have no entry and are
    // not listed.
    for (DWORD i = 0; i < table.NumberOfNames; ++i) {
        std::uint32_t name = 0;
        std::memcpy(&name, base + table.AddressOfNames + 4 * i, sizeof name);
        if (!inside(name, 1)) fail("has a name outside the image");
        const auto* text = reinterpret_cast<const char*>(base + name);
        // The length is bounded by the image's end, in case the name has no terminator before it.
        names.emplace_back(text, strnlen(text, imageSize - name));
    }
    return names;
}

}  // namespace QvTest
