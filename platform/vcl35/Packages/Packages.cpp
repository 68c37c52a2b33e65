/*
 * Loads and unloads packages with their requirements, and reads package files without running
 * them. A load resolves a name to a canonical path, reads and checks the file, loads what it
 * requires, maps it, then runs its entry routine and its Initialize, which is expected to hand a
 * unit table back through PackageLoad. Each step adds its own reversal to a TUndo, so a failure
 * takes back what was done. Packages are counted by path and unit tables by address, in one loader
 * state behind a recursive lock. Unloading the last use finalizes and unmaps the module, then
 * releases its requirements.
 */
#include <quorventa/Packages.hpp>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include <quorventa/UnitCounter.hpp>

#include "../Resources/ByteReaderInternal.hpp"
#include "ModuleFilesInternal.hpp"

namespace Packages {

using Sysutils::EPackageError;
using Sysutils::Quoted;
namespace fs = std::filesystem;

namespace {

// What unloading needs to know of a loaded package. Requires holds one counted load of each
// required package, in load order, which UnloadPackage gives back in reverse.
struct TPackageRecord {
    TLoadedPackage Package;
    void (*FinalizeEntry)() = nullptr;
    TEntryRoutine EntryRoutine = nullptr;
    std::vector<HMODULE> Requires;
};

// One recursive lock guards it all, unit tables and the loader alike: unit entries run under it,
// one table at a time, so that no two threads ever move a unit's counter at once, and entries
// may load packages themselves.
struct TPackageLoader {
    std::recursive_mutex Lock;
    // How often each table is loaded now.
    std::map<const TUnitTable*, int> TableLoads;
    // In the order they were loaded.
    std::vector<TPackageRecord> Records;
    // Paths being loaded, outermost first, to catch a package that requires itself.
    std::vector<std::string> Loading;
    // While a module's Initialize runs: where PackageLoad leaves the first table it gets. The
    // loading thread holds Lock throughout, so no other thread sees it set.
    const TUnitTable** HandedTable = nullptr;
    // Given to AddPackageFolder, in their order.
    std::vector<std::string> Folders;
};

TPackageLoader& Loader()
{
    // Created on first use, so code that runs during static initialization can already reach the
    // loader.
    static TPackageLoader loader;
    return loader;
}

std::string Hex(std::uint64_t value, int digits)
{
    // Digits is a minimum width: 0x2A gives 0x0000002A with 8 and 0x2A with 1. The widest 64-bit
    // value takes 19 characters with its terminator.
    char text[24];
    std::snprintf(text, sizeof text, "0x%0*llX", digits, static_cast<unsigned long long>(value));
    return text;
}

std::string ErrorText(const std::exception_ptr& error)
{
    // An exception_ptr cannot be looked into directly; rethrowing it is the way to reach its
    // message.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "an exception that is not a std::exception";
    }
}

// Refuses a table that cannot be run to its end, before any of its entries is called. A count of 0
// is accepted, even without a units pointer; units are numbered from 1 in the message.
void CheckTable(const TUnitTable* table)
{
    const auto fail = [&](const std::string& what) {
        throw EPackageError("Unit table " + Hex(reinterpret_cast<std::uintptr_t>(table), 1) + " " + what);
    };
    if (!table) fail("is null");
    if (table->Count < 0) fail("has a count of " + std::to_string(table->Count));
    if (table->Count > 0 && !table->Units) fail("has no units");
    for (int i = 0; i < table->Count; ++i)
        if (!table->Units[i].Initialize || !table->Units[i].Finalize)
            fail("lacks an entry of unit " + std::to_string(i + 1));
}

// Finalizes units count-1 down to 0; every finalizer runs, the first error is returned.
std::exception_ptr FinalizeUnits(const TUnitTable& table, int count)
{
    std::exception_ptr first;
    for (int i = count - 1; i >= 0; --i) {
        try {
            table.Units[i].Finalize();
        } catch (...) {
            // Only the first error is kept; later units still get their call, since each may have
            // state of its own to release.
            if (!first) first = std::current_exception();
        }
    }
    return first;
}

// Steps that undo a load in progress, run in reverse unless the load completes.
class TUndo {
public:
    TUndo() = default;
    TUndo(const TUndo&) = delete;
    TUndo& operator=(const TUndo&) = delete;
    // Runs during unwinding, where an exception leaving a destructor would end the program, so
    // each step's own failure is swallowed. On success the list is already empty through Dismiss.
    ~TUndo()
    {
        for (auto step = steps_.rbegin(); step != steps_.rend(); ++step) {
            try {
                (*step)();
            } catch (...) {
                // The failure that started the undo is the one the caller hears of.
            }
        }
    }
    void Add(std::function<void()> step) { steps_.push_back(std::move(step)); }
    void Dismiss() { steps_.clear(); }

private:
    std::vector<std::function<void()>> steps_;
};

// ---- Package files

struct TModuleFile {
    TPackageFile Package;
    std::uint64_t EntryAddress = 0;
};

// A file read to be mapped must be a module of the target; one only read may be the other's.
enum class TReadFor { Inspection, Mapping };

[[noreturn]] void NotAPackage(const std::string& why) { throw EPackageError("Not a package module: " + why); }
[[noreturn]] void Damaged(const std::string& why) { throw EPackageError("Damaged package module: " + why); }
[[noreturn]] void Unreadable(const std::string& why) { throw EPackageError("Unreadable package resources: " + why); }

// Makes the path absolute and insists on an existing regular file, so that a folder or a device is
// reported as such and not as a damaged module. stat follows links, so a link to a regular file
// passes.
std::string AbsolutePath(const std::string& path)
{
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    struct stat status {};
    if (error || ::stat(absolute.string().c_str(), &status) != 0)
        throw EPackageError("Package file " + Quoted(path) + " not found");
    if (!S_ISREG(status.st_mode))
        throw EPackageError("Package file " + Quoted(path) + " is " + Sysutils::FileKindText(status.st_mode) +
                            ", not a regular file");
    return absolute.string();
}

// Finds and parses the PACKAGEINFO resource and accepts only module kind 1. A parse failure is
// reported as unreadable resources, a missing resource or another kind as not a package.
TPackageInfo ReadInfo(const Resources::TResourceDirectory& directory, const std::string& path)
{
    const Resources::TResource* resource = directory.Find(Resources::RT_RCDATA, "PACKAGEINFO");
    if (!resource) NotAPackage(Quoted(path) + " has no PACKAGEINFO resource");
    TPackageInfo info;
    try {
        info = ParsePackageInfo(resource->Data, "PACKAGEINFO of " + Quoted(path));
    } catch (const Sysutils::EReadError& error) {
        Unreadable(error.Message());
    }
    // The shift brings the top two of the 32 bits down: 0x40000000 gives kind 1, 0x80000000 gives
    // 2.
    const std::uint32_t kind = (info.Flags & pfModuleKindMask) >> 30;
    if (kind != 1)
        NotAPackage(Quoted(path) + " has PACKAGEINFO flags " + Hex(info.Flags, 8) + ", module kind " +
                    std::to_string(kind) + " where a package has 1");
    return info;
}

std::string ReadDescription(const Resources::TResourceDirectory& directory, const std::string& path)
{
    const Resources::TResource* resource = directory.Find(Resources::RT_RCDATA, "DESCRIPTION");
    // A description is optional, so a module without one gets an empty text, while one that cannot
    // be read still raises.
    if (!resource) return {};
    try {
        return Resources::ReadUtf16Text(resource->Data, "DESCRIPTION of " + Quoted(path));
    } catch (const Sysutils::EReadError& error) {
        Unreadable(error.Message());
    }
}

std::optional<Resources::TResourceDirectory> ReadDirectory(const Detail::TModuleImage& module)
{
    try {
        return module.Directory();
    } catch (const Sysutils::EReadError& error) {
        Unreadable(error.Message());
    }
}

std::vector<std::string> DefinedSymbols(const Detail::TModuleImage& module)
{
    try {
        return module.Exports();
    } catch (const Sysutils::EDamagedFile& error) {
        Damaged(error.Message());
    } catch (const Sysutils::EReadError& error) {
        NotAPackage(error.Message());
    }
}

// Reads all that the loader and ReadPackageFile need from a module file, without mapping it. The
// faults of the readers are turned into EPackageError, worded by whether the file cannot be
// opened, is damaged or is no package.
TModuleFile ReadModuleFile(const std::string& path, TReadFor purpose)
{
    // Held in an optional so that it is constructed inside the try block and still lives after it.
    std::optional<Detail::TModuleImage> module;
    try {
        module.emplace(path);
    } catch (const Sysutils::EFOpenError& error) {
        throw EPackageError(error.Message());
    } catch (const Sysutils::EDamagedFile& error) {
        Damaged(error.Message());
    } catch (const Sysutils::EReadError& error) {
        NotAPackage(error.Message());
    }
    // Checked before the resources are read, so a module for another system is refused for that
    // reason first.
    if (purpose == TReadFor::Mapping && !module->Mappable())
        throw EPackageError("Package " + Quoted(path) +
                            " is built for another system: it can be read here, not loaded");
    std::optional<Resources::TResourceDirectory> directory = ReadDirectory(*module);
    if (!directory) NotAPackage(Quoted(path) + " has no " + Resources::ModuleResourcesPlace(path));
    TModuleFile file;
    file.Package.Path = path;
    file.Package.Info = ReadInfo(*directory, path);
    file.Package.Description = ReadDescription(*directory, path);
    // Moved only now, because ReadInfo and ReadDescription above still read from it.
    file.Package.Directory = std::move(*directory);
    file.EntryAddress = module->EntryAddress();
    file.Package.Exports = DefinedSymbols(*module);
    return file;
}

// ---- Finding packages

// Letters, digits, '_', '-' and '.', not starting with '.': never a path, never "." or "..".
bool IsPackageName(const std::string& name)
{
    if (name.empty() || name[0] == '.') return false;
    for (const char c : name)
        if (!(Sysutils::IsIdentChar(c) || c == '-' || c == '.')) return false;
    return true;
}

// Package files are sought in lower case, and .bpl is added only where the name has no extension:
// Tools gives tools.bpl, while Tools.v2 stays tools.v2.
std::string PackageFileName(const std::string& name)
{
    std::string file = Sysutils::LowerCase(name);
    if (fs::path(file).extension().empty()) file += ".bpl";
    return file;
}

// Resolves links and dots, so that one file reached by two paths counts as one package. When that
// fails, the path is returned unchanged.
std::string Canonical(const std::string& path)
{
    std::error_code error;
    const fs::path canonical = fs::canonical(path, error);
    return error ? path : canonical.string();
}

// The folders QV_PACKAGE_PATH names, as written.
std::vector<std::string> EnvironmentEntries()
{
    std::vector<std::string> entries;
    const char* value = std::getenv("QV_PACKAGE_PATH");
    // Cuts off one entry per round and drops empty ones: with ':' as separator, "/a::b" gives "/a"
    // and "b". An unset variable gives none.
    for (std::string rest = value ? value : ""; !rest.empty();) {
        const std::size_t separator = rest.find(Detail::PathListSeparator);
        std::string entry = rest.substr(0, separator);
        rest = separator == std::string::npos ? "" : rest.substr(separator + 1);
        if (!entry.empty()) entries.push_back(std::move(entry));
    }
    return entries;
}

// The entries of QV_PACKAGE_PATH that are absolute folders (absolute == true), or the others.
std::vector<std::string> EnvironmentFolders(bool absolute = true)
{
    std::vector<std::string> folders = EnvironmentEntries();
    // A relative folder would mean another place whenever the current directory changes, so
    // searches use the absolute ones, and SkippedPackagePathEntries reports the others.
    std::erase_if(folders, [&](const std::string& folder) { return fs::path(folder).is_absolute() != absolute; });
    return folders;
}

// Where the system may look for what the module needs: the added folders and the absolute ones
// of QV_PACKAGE_PATH.
std::vector<std::string> SystemSearchFolders(const TPackageLoader& loader)
{
    std::vector<std::string> folders = loader.Folders;
    for (std::string& entry : EnvironmentFolders()) folders.push_back(std::move(entry));
    return folders;
}

std::string Joined(const std::vector<std::string>& items)
{
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
    return text;
}

// Turns a package name into a canonical path. The requiring package's own folder is tried first,
// then the added folders, then those of QV_PACKAGE_PATH; the first that holds a regular file wins,
// and the error lists the folders tried.
std::string FindByName(const std::string& name, const std::string& requiringFolder)
{
    if (!IsPackageName(name)) throw EPackageError(Quoted(name) + " is not a package name");
    const std::string fileName = PackageFileName(name);
    // A module of that file name already mapped into the process wins over every folder, so a
    // second copy elsewhere is not picked up.
    if (const auto mapped = Detail::MappedModule(fileName)) return Canonical(*mapped);
    std::vector<std::string> folders;
    if (!requiringFolder.empty()) folders.push_back(requiringFolder);
    for (std::string& folder : GetPackageFolders()) folders.push_back(std::move(folder));
    for (const std::string& folder : folders) {
        std::error_code error;
        const fs::path candidate = fs::path(folder) / fileName;
        if (fs::is_regular_file(candidate, error)) return Canonical(candidate.string());
    }
    throw EPackageError("Package " + Quoted(name) + " (" + fileName + ") not found in " +
                        (folders.empty() ? "any folder: none is configured" : Joined(folders)));
}

// ---- Loaded packages

// The caller holds the lock.
std::vector<TPackageRecord>::iterator FindRecord(TPackageLoader& loader, HMODULE module)
{
    const auto found = std::find_if(loader.Records.begin(), loader.Records.end(),
                                    [&](const TPackageRecord& r) { return r.Package.Handle == module; });
    if (found == loader.Records.end())
        throw EPackageError("Module handle " + Hex(reinterpret_cast<std::uintptr_t>(module), 1) +
                            " is not a loaded package");
    return found;
}

// Declared ahead because LoadRequirements calls it and it calls LoadRequirements.
HMODULE LoadPath(TPackageLoader& loader, const std::string& path);

// Refuses a file when a module of the same file name is mapped from another place. The comparison
// expects path to be canonical, as FindPackage and FindByName return it.
void CheckSingleCopy(const std::string& path)
{
    const auto mapped = Detail::MappedModule(fs::path(path).filename().string());
    if (mapped && Canonical(*mapped) != path)
        throw EPackageError("Cannot load " + Quoted(path) + ": another module of its name is loaded from " +
                            Quoted(Canonical(*mapped)));
}

// When a requires b and b requires a, Loading holds a and b as a comes up again, and the message
// says that a requires itself through b. Without this the recursion would not end, since a package
// enters Records only once it is loaded.
void CheckNotLoading(const TPackageLoader& loader, const std::string& path)
{
    for (const std::string& outer : loader.Loading)
        if (outer == path)
            throw EPackageError("Package " + Quoted(path) + " requires itself through " +
                                Quoted(loader.Loading.back()));
}

// Loads the packages the file names, in its order, and returns their handles. Each one loaded gets
// an undo step, so if the third fails the first two are released. The error is wrapped at each
// level, so the message shows the whole chain of requirements.
std::vector<HMODULE> LoadRequirements(TPackageLoader& loader, const TModuleFile& file, TUndo& undo)
{
    std::vector<HMODULE> handles;
    const std::string folder = fs::path(file.Package.Path).parent_path().string();
    for (const std::string& name : file.Package.Info.Requires) {
        try {
            const HMODULE requirement = LoadPath(loader, FindByName(name, folder));
            undo.Add([requirement] { UnloadPackage(requirement); });
            handles.push_back(requirement);
        } catch (const EPackageError& error) {
            throw EPackageError("Package " + Quoted(file.Package.Path) + " requires " + Quoted(name) +
                                ", which cannot be loaded: " + error.Message());
        }
    }
    return handles;
}

[[noreturn]] void MissingEntry(const std::string& path, const char* entry)
{
    throw EPackageError("Package " + Quoted(path) + " has no entry " + Quoted(entry));
}

// Before anything is mapped: the file's own dynamic symbols hold both package entries.
void CheckEntries(const TModuleFile& file)
{
    // On Linux dlsym also searches the libraries a module depends on, so LookUp alone could return
    // the Initialize of a required package. The file's own list rules that out.
    const std::vector<std::string>& symbols = file.Package.Exports;
    for (const char* entry : {"Initialize", "Finalize"})
        if (std::find(symbols.begin(), symbols.end(), entry) == symbols.end()) MissingEntry(file.Package.Path, entry);
}

template <class Function>
Function LookUp(HMODULE handle, const char* name, const std::string& path)
{
    void* address = Detail::FindExport(handle, name);
    if (!address) MissingEntry(path, name);
    return reinterpret_cast<Function>(address);
}

// Runs code of the module; whatever it raises becomes the loader's error naming the module.
template <class Call>
auto RunModuleCode(const char* what, const std::string& path, Call call)
{
    try {
        return call();
    } catch (...) {
        // The error is reduced to text here, while the module is still mapped: its type and
        // message may belong to code that the undo steps are about to unmap.
        throw EPackageError(std::string(what) + " of " + Quoted(path) +
                            " failed: " + ErrorText(std::current_exception()));
    }
}

void Attach(TPackageRecord& record, TUndo& undo)
{
    // No routine means that the system calls it or that the module has none.
    if (!record.EntryRoutine) return;
    const int answer = RunModuleCode("Entry routine", record.Package.Path, [&] {
        return record.EntryRoutine(record.Package.Handle, DLL_PROCESS_ATTACH, nullptr);
    });
    if (answer == 0) throw EPackageError("Entry routine of " + Quoted(record.Package.Path) + " refused to attach");
    // Added only after the routine has accepted, so one that refused gets no detach call. The
    // record is captured by value because LoadPath's own record is destroyed before its undo steps
    // run.
    undo.Add([record] { record.EntryRoutine(record.Package.Handle, DLL_PROCESS_DETACH, nullptr); });
}

// Runs the module's Initialize with a fresh slot in HandedTable and keeps the table that
// PackageLoad left there. Units stays null when none was handed over, which GetPackageUnits
// reports later.
void InitializeModule(TPackageLoader& loader, TPackageRecord& record, void (*initializeEntry)(), TUndo& undo)
{
    const TUnitTable* handed = nullptr;
    // Puts back the outer slot even when Initialize raises; otherwise HandedTable would point to a
    // local that is gone. Since an Initialize may load another package, the slots nest, and each
    // load receives its own table.
    struct TRestore {
        TPackageLoader& Loader;
        const TUnitTable** Outer;
        ~TRestore() { Loader.HandedTable = Outer; }
    } restore{loader, std::exchange(loader.HandedTable, &handed)};
    RunModuleCode("Initialization", record.Package.Path, initializeEntry);
    record.Package.Units = handed;
    undo.Add([finalize = record.FinalizeEntry] { finalize(); });
}

// The caller holds the lock.
HMODULE LoadPath(TPackageLoader& loader, const std::string& path)
{
    // A package already loaded only gains a count. Its requirements gain none, because its record
    // already holds one load of each.
    for (TPackageRecord& loaded : loader.Records)
        if (loaded.Package.Path == path) {
            ++loaded.Package.LoadCount;
            return loaded.Package.Handle;
        }
    CheckSingleCopy(path);
    CheckNotLoading(loader, path);
    const TModuleFile file = ReadModuleFile(path, TReadFor::Mapping);
    CheckEntries(file);
    // Stays listed until the load has ended, so that a requirement or an Initialize that asks for
    // this path again is caught.
    loader.Loading.push_back(path);
    TUndo undo;
    // Added first and so run last, after the steps that release requirements, which leaves Loading
    // as it was found.
    undo.Add([&loader] { loader.Loading.pop_back(); });
    TPackageRecord record;
    // Requirements come before mapping, so that the module's references to them can be resolved
    // when it is mapped.
    record.Requires = LoadRequirements(loader, file, undo);
    const HMODULE handle = Detail::MapModule(path, SystemSearchFolders(loader));
    undo.Add([handle] { Detail::UnmapModule(handle); });
    // Starts with one load and no unit table; InitializeModule fills in the table.
    record.Package = {handle, path, 1, nullptr};
    const auto initializeEntry = LookUp<void (*)()>(handle, "Initialize", path);
    record.FinalizeEntry = LookUp<void (*)()>(handle, "Finalize", path);
    record.EntryRoutine = Detail::EntryRoutineAt(handle, file.EntryAddress, path);
    Attach(record, undo);
    InitializeModule(loader, record, initializeEntry, undo);
    // Recorded only when fully initialized. Requirements were recorded during their own loads, so
    // they stand ahead of the packages that need them.
    loader.Records.push_back(record);
    // Dismiss drops the step that would pop Loading as well, so that is done by hand after it.
    undo.Dismiss();
    loader.Loading.pop_back();
    return handle;
}

}  // namespace

// Runs the Initialize of each unit in order. A table may be loaded more than once, and its units
// are then initialized each time, so it is up to them to count.
void PackageLoad(const TUnitTable* table)
{
    TPackageLoader& loader = Loader();
    const std::lock_guard guard(loader.Lock);
    CheckTable(table);
    int done = 0;
    try {
        for (; done < table->Count; ++done) table->Units[done].Initialize();
    } catch (...) {
        // Done is the number of units that succeeded: if the third raises, done is 2 and units 1
        // and 0 are finalized. Errors from these finalizers are dropped in favour of the original
        // one.
        FinalizeUnits(*table, done);
        throw;
    }
    ++loader.TableLoads[table];
    // Only the first table that a module hands over is kept; outside a module's Initialize there
    // is no slot to fill.
    if (loader.HandedTable && !*loader.HandedTable) *loader.HandedTable = table;
}

void PackageUnload(const TUnitTable* table)
{
    TPackageLoader& loader = Loader();
    const std::lock_guard guard(loader.Lock);
    CheckTable(table);
    const auto loads = loader.TableLoads.find(table);
    // A table that is not loaded now is ignored, so its finalizers do not run more often than its
    // initializers did.
    if (loads == loader.TableLoads.end()) return;
    // Counted down before the finalizers run, so the load is given back even if one of them
    // raises.
    if (--loads->second == 0) loader.TableLoads.erase(loads);
    if (const std::exception_ptr error = FinalizeUnits(*table, table->Count)) std::rethrow_exception(error);
}

// Reads flags, then a counted list of required packages, each a hash byte and a name, then a
// counted list of units, each a flags byte, a hash byte and a name. The hash bytes are read past
// and not checked. Bytes left over at the end are an error.
TPackageInfo ParsePackageInfo(std::span<const std::uint8_t> bytes, const std::string& where)
{
    Resources::Detail::TByteReader in(bytes, where);
    // Rejects a count that the remaining bytes cannot hold, before looping on it: with 10 bytes
    // left and entries of at least 3, a count of 4 fails because 10 / 3 is 3. 0xFFFFFFFF reads as
    // -1 and fails too.
    const auto count = [&](const char* what, std::size_t smallestEntry) {
        const auto value = static_cast<std::int32_t>(in.U32(what));
        if (value < 0 || static_cast<std::size_t>(value) > in.Remaining() / smallestEntry)
            in.Fail(std::string(what) + " " + std::to_string(value) + " does not fit in the rest");
        return value;
    };
    const auto name = [&](const char* what) {
        std::string text = in.CString(what);
        if (!Sysutils::IsValidIdent(text)) in.Fail(std::string(what) + " " + Quoted(text) + " is not an identifier");
        return text;
    };
    TPackageInfo info;
    info.Flags = in.U32("flags");
    // The smallest entry is 3 bytes: the hash, one letter and the terminating zero. A contained
    // unit has a flags byte more, hence 4 below.
    for (std::int32_t i = count("requires count", 3); i > 0; --i) {
        in.U8("hash byte");
        info.Requires.push_back(name("required package name"));
    }
    for (std::int32_t i = count("contains count", 4); i > 0; --i) {
        TContainedUnit unit;
        unit.Flags = in.U8("unit flags");
        in.U8("hash byte");
        unit.Name = name("unit name");
        info.Contains.push_back(std::move(unit));
    }
    if (in.Remaining() != 0) in.Fail(std::to_string(in.Remaining()) + " bytes follow the contains list");
    return info;
}

TPackageFile ReadPackageFile(const std::string& nameOrPath)
{
    // Inspection also accepts a module built for the other system, and no code of the module is
    // run.
    return ReadModuleFile(FindPackage(nameOrPath), TReadFor::Inspection).Package;
}

HMODULE LoadPackage(const std::string& nameOrPath)
{
    TPackageLoader& loader = Loader();
    // Taken before the search, so that no other thread changes the folders or the loaded packages
    // between finding the file and loading it.
    const std::lock_guard guard(loader.Lock);
    return LoadPath(loader, FindPackage(nameOrPath));
}

// Gives back one load; an unknown handle raises. While other loads remain, nothing else happens:
// if a program and another package both loaded it, the count is 2 and the first unload leaves it
// in place.
void UnloadPackage(HMODULE module)
{
    TPackageLoader& loader = Loader();
    const std::lock_guard guard(loader.Lock);
    const auto found = FindRecord(loader, module);
    if (--found->Package.LoadCount > 0) return;
    // Taken out of the list before any module code runs, since a finalizer may load or unload
    // packages itself, which would invalidate the iterator.
    const TPackageRecord record = std::move(*found);
    loader.Records.erase(found);
    std::exception_ptr failure;
    try {
        record.FinalizeEntry();
        if (record.EntryRoutine) record.EntryRoutine(module, DLL_PROCESS_DETACH, nullptr);
    } catch (...) {
        failure = std::current_exception();
    }
    Detail::UnmapModule(module);
    // Released only after the module is unmapped, because its code may use them to the end, and in
    // the reverse of their load order.
    for (auto requirement = record.Requires.rbegin(); requirement != record.Requires.rend(); ++requirement) {
        try {
            UnloadPackage(*requirement);
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    }
    if (failure)
        throw EPackageError("Finalization of " + Quoted(record.Package.Path) + " failed: " + ErrorText(failure));
}

void AddPackageFolder(const std::string& folder)
{
    // A relative folder would change its meaning with the current directory, so it is refused.
    if (!fs::path(folder).is_absolute()) throw EPackageError("Package folder " + Quoted(folder) + " is not absolute");
    TPackageLoader& loader = Loader();
    const std::lock_guard guard(loader.Lock);
    // Adding a folder again keeps its first place in the search order. Folders are compared as
    // text, so /a and /a/ count as two.
    if (std::find(loader.Folders.begin(), loader.Folders.end(), folder) == loader.Folders.end())
        loader.Folders.push_back(folder);
}

void RemovePackageFolder(const std::string& folder)
{
    TPackageLoader& loader = Loader();
    const std::lock_guard guard(loader.Lock);
    // The text has to match what was added; an unknown folder is ignored.
    std::erase(loader.Folders, folder);
}

std::vector<std::string> GetPackageFolders()
{
    TPackageLoader& loader = Loader();
    const std::lock_guard guard(loader.Lock);
    std::vector<std::string> folders = loader.Folders;
    for (std::string& folder : EnvironmentFolders()) folders.push_back(std::move(folder));
    return folders;
}

std::vector<std::string> SkippedPackagePathEntries() { return EnvironmentFolders(false); }

std::string ProgramPackageFolder() { return Detail::ProgramPackageFolder(); }

std::string FindPackage(const std::string& nameOrPath, const std::string& requiringFolder)
{
    // A path is taken as it stands, with no search and no need for the lock; requiringFolder
    // matters to names only.
    if (Detail::IsPath(nameOrPath)) return Canonical(AbsolutePath(nameOrPath));
    const std::lock_guard guard(Loader().Lock);
    return FindByName(nameOrPath, requiringFolder);
}

std::vector<TLoadedPackage> GetLoadedPackages()
{
    TPackageLoader& loader = Loader();
    const std::lock_guard guard(loader.Lock);
    std::vector<TLoadedPackage> packages;
    // Copies, in load order; they do not follow later loads or unloads.
    for (const TPackageRecord& record : loader.Records) packages.push_back(record.Package);
    return packages;
}

// The reference leads to the table that the module handed to PackageLoad, of which the loader
// keeps only the address, so it should not be used once the package is unloaded.
const TUnitTable& GetPackageUnits(HMODULE module)
{
    TPackageLoader& loader = Loader();
    const std::lock_guard guard(loader.Lock);
    const auto record = FindRecord(loader, module);
    if (!record->Package.Units)
        throw EPackageError("Package " + Quoted(record->Package.Path) + " handed no unit table to PackageLoad");
    return *record->Package.Units;
}

void* GetPackageExport(HMODULE module, const std::string& name)
{
    TPackageLoader& loader = Loader();
    const std::lock_guard guard(loader.Lock);
    // Called for its check alone: a handle that is not a loaded package raises, whereas an unknown
    // name gives null.
    FindRecord(loader, module);
    return Detail::FindExport(module, name.c_str());
}

QV_COUNTING_UNIT_ENTRIES()

}  // namespace Packages
