#include <quorventa/PeFile.hpp>
#include <quorventa/Resources.hpp>

namespace Resources {

std::string ModuleResourcesPlace(const std::string& path)
{
    return IsPeModuleFile(path) ? PeResourcesPlace : "resource section " QV_RESOURCE_SECTION;
}

std::optional<TResourceDirectory> ReadModuleResources(const Elffile::TElfFile& module)
{
    const auto section = module.ReadSection(QV_RESOURCE_SECTION);
    if (!section) return std::nullopt;
    return TResourceDirectory::Parse(*section, "resources of " + Sysutils::Quoted(module.Path()));
}

// Either build's modules can be inspected here.
std::optional<TResourceDirectory> ReadModuleResources(const std::string& path)
{
    if (IsPeModuleFile(path)) return TPeFile(path).Resources();
    return ReadModuleResources(Elffile::TElfFile(path));
}

}  // namespace Resources
