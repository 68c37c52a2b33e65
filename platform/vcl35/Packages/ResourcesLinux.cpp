/*
 * Reads a module's resource directory from its ELF section; the path overload opens the file and
 * delegates to the other.
 */
#include <quorventa/Resources.hpp>

namespace Resources {

const char* const ModuleResourcesPlace = "resource section " QV_RESOURCE_SECTION;

std::optional<TResourceDirectory> ReadModuleResources(const Elffile::TElfFile& module)
{
    const auto section = module.ReadSection(QV_RESOURCE_SECTION);
    // Having no section is a normal result, not an error.
    if (!section) return std::nullopt;
    return TResourceDirectory::Parse(*section, "resources of " + Sysutils::Quoted(module.Path()));
}

std::optional<TResourceDirectory> ReadModuleResources(const std::string& path)
{
    return ReadModuleResources(Elffile::TElfFile(path));
}

}  // namespace Resources
