// Internal to vcl35.bpl; not installed.
#pragma once
// What the package loader asks of the system about module files and mapped modules; one
// implementation per target (ModuleFilesLinux.cpp: ELF through Elffile and the dynamic linker, PE
// modules read through PeFile;
// ModuleFilesWin32.cpp: PE read through PeFile, mapped by the system's loader). Internal to the
// Packages unit.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <quorventa/Packages.hpp>
#include <quorventa/Resources.hpp>

namespace Packages::Detail {

// A module file opened to be read, never run.
class TModuleImage {
public:
    // Raises EFOpenError naming the file when it cannot be opened, EReadError naming the file and
    // the fault when it is not a module of the target (on Linux, nor a PE module).
    explicit TModuleImage(const std::string& path);
    ~TModuleImage();
    TModuleImage(const TModuleImage&) = delete;
    TModuleImage& operator=(const TModuleImage&) = delete;

    // Empty when the module has none; a malformed directory raises EReadError.
    std::optional<Resources::TResourceDirectory> Directory() const;
    // The names the module exports; EReadError when they cannot be read.
    std::vector<std::string> Exports() const;
    // The entry routine's address relative to where the module is mapped, which the loader calls
    // itself; 0 when it has none or the system calls it.
    std::uint64_t EntryAddress() const;
    // False for a module of the other target, which is read here but never mapped.
    bool Mappable() const;

private:
    struct TState;
    std::unique_ptr<TState> state_;
};

// What separates the folders of QV_PACKAGE_PATH.
extern const char PathListSeparator;

// Where the modules are installed beside the running program; empty when it cannot be told.
std::string ProgramPackageFolder();
// Whether the text names a file rather than a package.
bool IsPath(const std::string& nameOrPath);
// The path of a module of that file name mapped into the process, by whoever mapped it.
std::optional<std::string> MappedModule(const std::string& fileName);

// Maps the module at its absolute path for running, its own requirements found in its folder,
// the given folders and the system's; the current directory never takes part. Raises
// EPackageError naming the file and the reason.
HMODULE MapModule(const std::string& path, const std::vector<std::string>& folders);
void UnmapModule(HMODULE module);
// Null when the module exports no such name.
void* FindExport(HMODULE module, const char* name);
// The routine at the entry address of a mapped module; null for an address of 0.
TEntryRoutine EntryRoutineAt(HMODULE module, std::uint64_t entryAddress, const std::string& path);

}  // namespace Packages::Detail
