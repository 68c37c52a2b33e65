/*
 * Reads a module's resources through a temporary TDataModule that lasts for the call.
 */
#include <quorventa/Resources.hpp>

#include "DataModuleWin32.hpp"

namespace Resources {

const char* const ModuleResourcesPlace = "resource section .rsrc";

std::optional<TResourceDirectory> ReadModuleResources(const std::string& path)
{
    return Detail::TDataModule(path).Resources();
}

}  // namespace Resources
