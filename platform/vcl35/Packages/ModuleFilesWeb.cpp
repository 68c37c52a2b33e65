#include "ModuleFilesInternal.hpp"

#include <quorventa/PeFile.hpp>

namespace Packages::Detail {

// A web program's modules are linked into it, and a page has no module files to map: the loader
// reads PE modules, whose reader is portable, and maps none.
struct TModuleImage::TState {
    explicit TState(const std::string& path) : Pe(path) {}
    Resources::TPeFile Pe;
};

TModuleImage::TModuleImage(const std::string& path) : state_(std::make_unique<TState>(path)) {}
TModuleImage::~TModuleImage() = default;

std::optional<Resources::TResourceDirectory> TModuleImage::Directory() const { return state_->Pe.Resources(); }
std::vector<std::string> TModuleImage::Exports() const { return state_->Pe.Exports(); }
std::uint64_t TModuleImage::EntryAddress() const { return 0; }
bool TModuleImage::Mappable() const { return false; }

const char PathListSeparator = ':';

std::string ProgramPackageFolder() { return {}; }

bool IsPath(const std::string& nameOrPath) { return nameOrPath.find('/') != std::string::npos; }

std::optional<std::string> MappedModule(const std::string&) { return std::nullopt; }

HMODULE MapModule(const std::string& path, const std::vector<std::string>&)
{
    throw Sysutils::EPackageError("Cannot map " + Sysutils::Quoted(path) +
                                  ": a web program maps no modules, its own are linked into it");
}

void UnmapModule(HMODULE) {}

void* FindExport(HMODULE, const char*) { return nullptr; }

TEntryRoutine EntryRoutineAt(HMODULE, std::uint64_t, const std::string&) { return nullptr; }

}  // namespace Packages::Detail
