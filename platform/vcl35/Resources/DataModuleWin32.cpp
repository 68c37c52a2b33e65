/*
 * Maps a module file through the system's loader and copies its resources and export names out of
 * the mapping. Construction first compares the file's size with what its headers promise, then
 * maps it, and the handle stays open until destruction. Resources runs three nested enumerations,
 * of types, names and languages, whose callbacks share one collector for the current position, the
 * items found and the first error. Exports bypasses the system's functions and follows the PE
 * headers in the mapped image, checking table and name addresses against the image size.
 */
#include "DataModuleWin32Internal.hpp"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include <quorventa/Elffile.hpp>

#include "../Sysutils/Utf16Win32Internal.hpp"

namespace Resources::Detail {

namespace {

using Sysutils::Detail::SystemErrorText;
using Sysutils::Detail::Utf16ToUtf8;

TResourceId IdOf(LPCWSTR id)
{
    // An integer id travels as a pointer value below 0x10000 and must not be dereferenced, so this
    // test comes before the text is read.
    if (IS_INTRESOURCE(id)) return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(id));
    return Utf16ToUtf8(id);
}

// The system's ids for a resource: an integer id stays one, a name is its UTF-16 text.
struct TSystemId {
    // Pointer may refer to Text's own buffer, so the object must outlive each system call that
    // uses it, and a copy would still point into the original.
    explicit TSystemId(const TResourceId& id) : Text(id.IsName() ? Sysutils::Detail::Utf8ToUtf16(id.Name) : L"")
    {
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
    // Type and Name are the current position: the outer callbacks set them before starting the
    // enumeration below, and the language callback reads them.
    TResourceId Type;
    TResourceId Name;
    std::exception_ptr Failure;
};

// Runs one callback's step and turns an exception into FALSE, which stops the system's enumeration
// at that level.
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
        // The ids are rebuilt from the collector, where the two outer callbacks left them, so the
        // callback's own type and name arguments go unnamed.
        const TSystemId type(state.Type);
        const TSystemId name(state.Name);
        const HRSRC found = ::FindResourceExW(module, type.Pointer, name.Pointer, language);
        const HGLOBAL loaded = found ? ::LoadResource(module, found) : nullptr;
        // The locked pointer leads into the mapped module, so the bytes are copied below and the
        // resource outlives the mapping.
        const auto* bytes = static_cast<const std::uint8_t*>(loaded ? ::LockResource(loaded) : nullptr);
        if (!bytes)
            throw Sysutils::EReadError(Sysutils::Quoted(state.Path) + ": resource " + TypeText(state.Type) + " " +
                                       NameText(state.Name) +
                                       " cannot be loaded: " + SystemErrorText(::GetLastError()));
        TResource resource{state.Type, state.Name, language, {}};
        resource.Data.assign(bytes, bytes + ::SizeofResource(module, found));
        state.Items.push_back(std::move(resource));
    });
}

BOOL CALLBACK CollectName(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR collector)
{
    return Collecting(collector, [&](TCollector& state) {
        state.Name = IdOf(name);
        ::EnumResourceLanguagesExW(module, type, name, CollectLanguage, collector, 0, 0);
        // An error kept by the inner callback is raised again here, inside this level's
        // Collecting, which stores it and returns FALSE. That is how one failed language also ends
        // the enumerations of names and types.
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
    // Clearing the two low bits turns a handle such as 0x10000002 into the base 0x10000000.
    return reinterpret_cast<const std::uint8_t*>(reinterpret_cast<std::uintptr_t>(module) & ~std::uintptr_t{3});
}

// A file cut short loses its COFF symbols and their names first, as they come last; then its
// sections' data. EDamagedFile when the headers promise more than the file holds; a file too
// short for its headers is left to the system's loader to refuse.
void CheckWhole(const std::string& path)
{
    std::ifstream file(std::filesystem::path(Sysutils::Detail::Utf8ToUtf16(path)), std::ios::binary);
    const auto at = [&](std::uint64_t offset, std::size_t size) {
        // Starting from zero lets a two-byte read fill only the low half of the value. A failed
        // read yields 0 and leaves the stream failed, so later reads yield 0 as well.
        std::uint32_t value = 0;
        file.seekg(static_cast<std::streamoff>(offset));
        file.read(reinterpret_cast<char*>(&value), static_cast<std::streamsize>(size));
        return file ? value : 0;
    };
    file.seekg(0, std::ios::end);
    const auto fileSize = static_cast<std::uint64_t>(file.tellg());
    // A file that cannot be opened also returns here, which leaves the constructor's load call to
    // report the reason.
    if (!file || fileSize < 0x40 || at(0, 2) != IMAGE_DOS_SIGNATURE) return;
    const std::uint64_t pe = at(0x3C, 4);
    if (at(pe, 4) != IMAGE_NT_SIGNATURE) return;
    const std::uint64_t coff = pe + 4;
    const std::uint32_t sections = at(coff + 2, 2);
    const std::uint64_t symbols = at(coff + 8, 4);
    const std::uint64_t symbolCount = at(coff + 12, 4);
    // The section table follows the optional header, whose size is read from the COFF header
    // because it varies.
    const std::uint64_t sectionTable = coff + IMAGE_SIZEOF_FILE_HEADER + at(coff + 16, 2);
    std::uint64_t promised = sectionTable + std::uint64_t{sections} * IMAGE_SIZEOF_SECTION_HEADER;
    // The table's own end is compared first, so a section header is read only if it lies in the
    // file; the loop stops once the promise exceeds the size.
    for (std::uint32_t i = 0; i < sections && promised <= fileSize; ++i) {
        const std::uint64_t header = sectionTable + std::uint64_t{i} * IMAGE_SIZEOF_SECTION_HEADER;
        // Data offset plus data size, added in 64 bits so that the sum cannot wrap: 0x200 bytes at
        // 0x400 promise 0x600.
        promised = std::max(promised, std::uint64_t{at(header + 20, 4)} + at(header + 16, 4));
    }
    if (symbols != 0 && promised <= fileSize) {
        // The name table directly follows the 18-byte symbols: 10 symbols at 0x1000 put it at
        // 0x10B4. Its first four bytes hold its total size, themselves included, so they must be
        // in the file before that size is read.
        const std::uint64_t names = symbols + symbolCount * IMAGE_SIZEOF_SYMBOL;
        promised = std::max(promised, names + 4);
        if (promised <= fileSize) promised = std::max(promised, names + at(names, 4));
    }
    if (promised > fileSize)
        throw Sysutils::EDamagedFile(Sysutils::Quoted(path) + " is damaged or cut short: its headers promise " +
                                     std::to_string(promised) + " bytes, the file holds " + std::to_string(fileSize));
}

}  // namespace

TDataModule::TDataModule(const std::string& path) : path_(path)
{
    // Runs before the mapping so that a shortened file is reported as damaged instead of with the
    // loader's reason. If this or the load throws, there is no handle to release.
    CheckWhole(path);
    module_ = ::LoadLibraryExW(Sysutils::Detail::Utf8ToUtf16(path).c_str(), nullptr,
                               LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (module_) return;
    // Taken at once, since later system calls made while building the message could overwrite it.
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_ACCESS_DENIED)
        throw Sysutils::EFOpenError("Cannot open " + Sysutils::Quoted(path) + ": " + SystemErrorText(error));
    throw Sysutils::EReadError(Sysutils::Quoted(path) + " is not a PE module: " + SystemErrorText(error));
}

// Resources and Exports return copies, so their results remain valid after the module is unmapped.
TDataModule::~TDataModule() { ::FreeLibrary(static_cast<HMODULE>(module_)); }

std::optional<TResourceDirectory> TDataModule::Resources() const
{
    TCollector collector{static_cast<HMODULE>(module_), path_, {}, {}, {}, {}};
    ::EnumResourceTypesExW(collector.Module, CollectType, reinterpret_cast<LONG_PTR>(&collector), 0, 0);
    // The callbacks only store an error; it leaves for the caller here, and the items gathered
    // before it are dropped.
    if (collector.Failure) std::rethrow_exception(collector.Failure);
    if (collector.Items.empty()) return std::nullopt;
    return TResourceDirectory(std::move(collector.Items));
}

std::vector<std::string> TDataModule::Exports() const
{
    const std::uint8_t* base = ImageBase(module_);
    const auto fail = [&](const char* what) -> void {
        throw Sysutils::EReadError(Sysutils::Quoted(path_) + " has an export table that " + what);
    };
    IMAGE_DOS_HEADER dos;
    // Headers and tables are copied into locals, so their addresses in the image need no
    // particular alignment.
    std::memcpy(&dos, base, sizeof dos);
    IMAGE_NT_HEADERS32 headers;
    std::memcpy(&headers, base + dos.e_lfanew, sizeof headers);
    const std::uint32_t imageSize = headers.OptionalHeader.SizeOfImage;
    // The directory count is checked before the export entry is used, as a header may declare
    // none.
    if (headers.OptionalHeader.NumberOfRvaAndSizes <= IMAGE_DIRECTORY_ENTRY_EXPORT) return {};
    const IMAGE_DATA_DIRECTORY place = headers.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    if (place.VirtualAddress == 0) return {};
    // Subtracting from the image size avoids a sum that could wrap. In an image of 0x5000 bytes,
    // 0x28 bytes at 0x4FF0 are refused because only 0x10 remain.
    const auto inside = [&](std::uint64_t rva, std::uint64_t size) {
        return rva <= imageSize && size <= imageSize - rva;
    };
    if (!inside(place.VirtualAddress, sizeof(IMAGE_EXPORT_DIRECTORY))) fail("lies outside the image");
    IMAGE_EXPORT_DIRECTORY table;
    std::memcpy(&table, base + place.VirtualAddress, sizeof table);
    if (!inside(table.AddressOfNames, std::uint64_t{table.NumberOfNames} * 4)) fail("names lie outside the image");
    std::vector<std::string> names;
    // With an error code, file_size does not throw; on failure it returns the largest value of its
    // type, which is then passed on as the size.
    std::error_code unknownSize;
    Elffile::TNameBytes nameBytes(path_, std::filesystem::file_size(Sysutils::Detail::Utf8ToUtf16(path_), unknownSize));
    for (DWORD i = 0; i < table.NumberOfNames; ++i) {
        std::uint32_t name = 0;
        std::memcpy(&name, base + table.AddressOfNames + 4 * i, sizeof name);
        if (!inside(name, 1)) fail("has a name outside the image");
        const auto* text = reinterpret_cast<const char*>(base + name);
        // The search for the NUL stops at the image's end: a name at 0x4FFC in an image of 0x5000
        // bytes yields at most four characters.
        const std::size_t length = strnlen(text, imageSize - name);
        nameBytes.Count(length);
        names.emplace_back(text, length);
    }
    return names;
}

}  // namespace Resources::Detail
