/*
 * Serves the package loader on Linux: it reads module files without running them, and maps,
 * searches and unmaps modules through the dynamic linker. A TModuleImage answers from an ELF or a
 * PE reader; only an ELF module counts as mappable and can report an entry address. EntryRoutineAt
 * turns that address, taken from the file, into a callable routine once MapModule has returned a
 * handle.
 */
#include "ModuleFilesInternal.hpp"

#include <dlfcn.h>
#include <link.h>

#include <filesystem>

#include <quorventa/Elffile.hpp>
#include <quorventa/PeFile.hpp>

namespace Packages::Detail {

namespace fs = std::filesystem;

const char PathListSeparator = ':';

// The desktop system's modules are read as well, so that its build can be inspected here.
struct TModuleImage::TState {
    // Exactly one of the two readers is filled, and the methods below tell the kind of module by
    // testing Pe.
    explicit TState(const std::string& path)
    {
        if (Resources::IsPeModuleFile(path))
            Pe.emplace(path);
        else
            Elf.emplace(path);
    }
    std::optional<Elffile::TElfFile> Elf;
    std::optional<Resources::TPeFile> Pe;
};

TModuleImage::TModuleImage(const std::string& path) : state_(std::make_unique<TState>(path)) {}
// Defined here, where TState is complete, because unique_ptr has to delete it.
TModuleImage::~TModuleImage() = default;

std::optional<Resources::TResourceDirectory> TModuleImage::Directory() const
{
    return state_->Pe ? state_->Pe->Resources() : Resources::ReadModuleResources(*state_->Elf);
}

std::vector<std::string> TModuleImage::Exports() const
{
    if (state_->Pe) return state_->Pe->Exports();
    std::vector<std::string> names;
    // Undefined symbols are the module's imports, so they are left out.
    for (const Elffile::TDynamicSymbol& symbol : state_->Elf->DynamicSymbols())
        if (symbol.Defined) names.push_back(symbol.Name);
    return names;
}

std::uint64_t TModuleImage::EntryAddress() const { return state_->Pe ? 0 : state_->Elf->EntryAddress(); }
bool TModuleImage::Mappable() const { return !state_->Pe; }

std::string ProgramPackageFolder()
{
    std::error_code error;
    // The link resolves to the program's real path: /opt/app/bin/run gives /opt/app/lib.
    const fs::path program = fs::canonical("/proc/self/exe", error);
    return error ? std::string() : (program.parent_path().parent_path() / "lib").string();
}

bool IsPath(const std::string& nameOrPath) { return nameOrPath.find('/') != std::string::npos; }

std::optional<std::string> MappedModule(const std::string& fileName)
{
    struct TSearch {
        const std::string* FileName;
        std::optional<std::string> Found;
    } search{&fileName, std::nullopt};
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) -> int {
            // The running program is listed with an empty name and is passed over. Returning 1
            // ends the walk, so the first match wins.
            auto& wanted = *static_cast<TSearch*>(data);
            if (!info->dlpi_name || !*info->dlpi_name || fs::path(info->dlpi_name).filename() != *wanted.FileName)
                return 0;
            wanted.Found = info->dlpi_name;
            return 1;
        },
        &search);
    return search.Found;
}

// The requirements are mapped already, by the loader, so the dynamic linker only finds them.
HMODULE MapModule(const std::string& path, const std::vector<std::string>&)
{
    // RTLD_NOW makes unresolved functions fail here instead of at their first call; RTLD_LOCAL
    // keeps the module's symbols from resolving those of modules mapped later.
    HMODULE handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();
        throw Sysutils::EPackageError("Cannot map " + Sysutils::Quoted(path) + ": " +
                                      (reason ? reason : "unknown fault"));
    }
    return handle;
}

void UnmapModule(HMODULE module) { dlclose(module); }

void* FindExport(HMODULE module, const char* name) { return dlsym(module, name); }

TEntryRoutine EntryRoutineAt(HMODULE module, std::uint64_t entryAddress, const std::string& path)
{
    if (entryAddress == 0) return nullptr;
    link_map* map = nullptr;
    if (dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || !map)
        throw Sysutils::EPackageError("Cannot tell where " + Sysutils::Quoted(path) +
                                      " is mapped, to call its entry routine");
    // l_addr is what the linker added to the file's addresses: 0x7f0000000000 with an entry of
    // 0x1040 gives 0x7f0000001040.
    return reinterpret_cast<TEntryRoutine>(map->l_addr + entryAddress);
}

}  // namespace Packages::Detail
