#include <quorventa/PeFile.hpp>
#include <quorventa/Resources.hpp>

#include "DataModuleWin32Internal.hpp"

namespace Resources {

std::string ModuleResourcesPlace(const std::string&) { return PeResourcesPlace; }

std::optional<TResourceDirectory> ReadModuleResources(const std::string& path)
{
    return Detail::TDataModule(path).Resources();
}

}  // namespace Resources
