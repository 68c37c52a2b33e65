#pragma once
// Runtime packages: the unit tables that modules hand over to be initialized, the package
// information every package module carries, and the loader that maps package modules.
//
// A package module is a module of the target (an ELF shared object on Linux, a PE32 DLL on Win32)
// whose resources (Resources.hpp) hold a PACKAGEINFO of module kind 1. It exports the plain-named
// entries `Initialize` and `Finalize` (extern "C"), which hand the module's unit table to
// PackageLoad and PackageUnload. Its entry routine (QV_ENTRY_ROUTINE), if it has one, is not
// exported: an int (HMODULE, reason, reserved) called with DLL_PROCESS_ATTACH once the module is
// mapped and with DLL_PROCESS_DETACH before it is unmapped; an answer of 0 refuses the module,
// which then gets no detach. On Linux it is the ELF header's entry address, which the loader
// calls, and thread reasons are never sent; on Win32 it is DllMain, which the system calls, with
// thread reasons too.
//
// Finding a package: a name with a path separator ('/'; on Win32 also '\' or a drive's ':') is a
// path. A bare name ("VCL35") is lowered and given ".bpl" when it has no extension; a module of
// that file name already mapped into the process is used as it is, otherwise the name is looked
// for in the requiring module's folder (for a requirement), in the folders given to
// AddPackageFolder in their order, then in the folders of QV_PACKAGE_PATH (separated by ':' on Linux
// and ';' on Win32; a relative entry is skipped). Never in the current directory: the module is always mapped by
// its absolute path, and on Win32 with search flags that leave the current directory out.
//
// Sections: unit tables; package information (a module builds its own with
// ResourceBuilders.hpp); a module's package entries; package files; loading; package folders;
// loaded packages.
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <quorventa/Resources.hpp>
#include <quorventa/Sysutils.hpp>

namespace Packages {

using HMODULE = void*;

// ---- Unit tables

// One unit of a unit table: its name (for tools) and its entry pair.
struct PACKAGE TUnitEntry {
    const char* Name = nullptr;
    void (*Initialize)() = nullptr;
    void (*Finalize)() = nullptr;
};

// The units of a module in initialization order, each after the units it uses.
struct PACKAGE TUnitTable {
    std::int32_t Count = 0;
    const TUnitEntry* Units = nullptr;
};

// Runs the initialization entries in table order. If one raises, the units this call has
// initialized are finalized in reverse order and the error propagates.
PACKAGE void PackageLoad(const TUnitTable* table);
// Runs the finalization entries of the units that PackageLoad initialized, in reverse order, once
// per PackageLoad of the table; a table that is not loaded is left alone.
PACKAGE void PackageUnload(const TUnitTable* table);

// A program's units, initialized by PackageLoad in the table's order on the calling thread (which
// becomes the UI thread when it is the first to start them) and finalized when this goes.
class PACKAGE TInitializedUnits {
public:
    explicit TInitializedUnits(std::span<const TUnitEntry> units)
        : table_{static_cast<std::int32_t>(units.size()), units.data()}
    {
        PackageLoad(&table_);
    }
    ~TInitializedUnits() { PackageUnload(&table_); }
    TInitializedUnits(const TInitializedUnits&) = delete;
    TInitializedUnits& operator=(const TInitializedUnits&) = delete;

private:
    // PackageUnload knows a table by its address.
    const TUnitTable table_;
};

// The unit tables of several modules, one after the other: a module's table is the table of the
// packages it requires followed by its own units.
template <std::size_t... Sizes>
constexpr std::array<TUnitEntry, (Sizes + ...)> JoinUnits(const std::array<TUnitEntry, Sizes>&... parts)
{
    std::array<TUnitEntry, (Sizes + ...)> joined{};
    std::size_t at = 0;
    ((std::copy(parts.begin(), parts.end(), joined.begin() + static_cast<std::ptrdiff_t>(at)), at += Sizes), ...);
    return joined;
}

// A unit's entry in a unit table: QV_UNIT_ENTRY(Classes).
#define QV_UNIT_ENTRY(Unit) \
    ::Packages::TUnitEntry { #Unit, &Unit::Initialize, &Unit::Finalize }

// ---- Package information

// PACKAGEINFO flags.
constexpr std::uint32_t pfNeverBuild = 0x00000001;
constexpr std::uint32_t pfDesignOnly = 0x00000002;
constexpr std::uint32_t pfRunOnly = 0x00000004;
constexpr std::uint32_t pfModuleKindMask = 0xC0000000;
constexpr std::uint32_t pfPackageModule = 0x40000000;  // module kind 1
// Unit flags: bits 2 and 3 mark a weakly packaged unit.
constexpr std::uint8_t ufWeaklyPackaged = 0x0C;

// As read from a file, with owned names; as a module defines it while compiled, with views.
template <class Text>
struct TBasicContainedUnit {
    std::uint8_t Flags = 0;
    Text Name;
};

template <class Text>
struct TBasicPackageInfo {
    std::uint32_t Flags = 0;
    std::vector<Text> Requires;
    std::vector<TBasicContainedUnit<Text>> Contains;
};
using TContainedUnit = TBasicContainedUnit<std::string>;
using TPackageInfo = TBasicPackageInfo<std::string>;
using TPackageDefinition = TBasicPackageInfo<std::string_view>;

// Raises EReadError naming where, the fault and its offset for bytes that are not package
// information (names must be identifiers; nothing may follow the contains list).
PACKAGE TPackageInfo ParsePackageInfo(std::span<const std::uint8_t> bytes, const std::string& where);

// ---- A module's package entries

constexpr std::uint32_t DLL_PROCESS_DETACH = 0;
constexpr std::uint32_t DLL_PROCESS_ATTACH = 1;
using TEntryRoutine = int (*)(HMODULE module, std::uint32_t reason, void* reserved);

// A module's package entries, which hand its unit table to PackageLoad and PackageUnload, and its
// entry routine: a module needs no preparation of its own, so every reason succeeds.
#define QV_PACKAGE_ENTRIES(Units)                                                                                 \
    namespace {                                                                                                   \
    constexpr ::Packages::TUnitTable PackageUnitTable{static_cast<std::int32_t>((Units).size()), (Units).data()}; \
    }                                                                                                             \
    extern "C" {                                                                                                  \
    QV_PACKAGE_ENTRY void Initialize() { ::Packages::PackageLoad(&PackageUnitTable); }                            \
    QV_PACKAGE_ENTRY void Finalize() { ::Packages::PackageUnload(&PackageUnitTable); }                            \
    QV_ENTRY_ROUTINE(, , ) { return 1; }                                                                          \
    }

// ---- Package files

// What a package module file says of itself, read from the file without running its code.
struct PACKAGE TPackageFile {
    std::string Path;
    TPackageInfo Info;
    std::string Description;  // UTF-8; empty without a DESCRIPTION resource
    Resources::TResourceDirectory Directory;
    // The names the module itself exports, as stored (mangled); not those of its requirements.
    std::vector<std::string> Exports;
};

// Found as LoadPackage finds it, never run. Raises EPackageError naming the file and the reason:
// not found or not a regular file, a damaged package module (one cut short: its headers promise
// more than it holds), not a package module (not a module of the target, no resources, no
// PACKAGEINFO, another module kind) or unreadable resources.
PACKAGE TPackageFile ReadPackageFile(const std::string& nameOrPath);

// ---- Loading

// Maps the package, after the packages it requires, and initializes it; a package already loaded
// is only counted. Any failure raises EPackageError naming the file and the reason, and leaves
// every package as it was before the call.
PACKAGE HMODULE LoadPackage(const std::string& nameOrPath);
// Counts one load down; the last finalizes the package, unmaps it, then releases its requirements.
// A handle that is not a loaded package raises EPackageError.
PACKAGE void UnloadPackage(HMODULE module);

// ---- Package folders

// Folders must be absolute; a relative one raises EPackageError. Adding a folder twice keeps one.
PACKAGE void AddPackageFolder(const std::string& folder);
PACKAGE void RemovePackageFolder(const std::string& folder);
// The folders searched after the requiring module's own: the added ones, then QV_PACKAGE_PATH's.
PACKAGE std::vector<std::string> GetPackageFolders();
// The entries of QV_PACKAGE_PATH that are not absolute: never searched, as the current folder is
// never searched, so that a program can say it skips them.
PACKAGE std::vector<std::string> SkippedPackagePathEntries();
// Where the modules are installed beside the running program: its ../lib on Linux, its own folder
// on Win32; empty when the program's file cannot be told.
PACKAGE std::string ProgramPackageFolder();
// The canonical path of the module a name or path stands for; EPackageError when there is none.
PACKAGE std::string FindPackage(const std::string& nameOrPath, const std::string& requiringFolder = {});

// ---- Loaded packages

struct PACKAGE TLoadedPackage {
    HMODULE Handle = nullptr;
    std::string Path;
    int LoadCount = 0;
    // The table the module's Initialize handed to PackageLoad.
    const TUnitTable* Units = nullptr;
};

// In the order they were loaded, requirements before the packages requiring them.
PACKAGE std::vector<TLoadedPackage> GetLoadedPackages();
// Raises EPackageError for a handle that is not a loaded package, or one that handed no table.
PACKAGE const TUnitTable& GetPackageUnits(HMODULE module);
// Where an exported name (as stored, mangled) of a loaded package lies; null when the system finds
// none. On Linux the search also reaches the packages it requires: TPackageFile::Exports tells
// the module's own. A handle that is not a loaded package raises EPackageError.
PACKAGE void* GetPackageExport(HMODULE module, const std::string& name);

void PACKAGE Initialize();
void PACKAGE Finalize();

}  // namespace Packages
