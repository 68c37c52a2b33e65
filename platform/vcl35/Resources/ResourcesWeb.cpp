#include <quorventa/PeFile.hpp>
#include <quorventa/Resources.hpp>

namespace Resources {

// A web program's own modules are linked into it and carry no resource section; module files are
// read as PE modules, whose reader is portable.
std::string ModuleResourcesPlace(const std::string&) { return PeResourcesPlace; }

std::optional<TResourceDirectory> ReadModuleResources(const std::string& path) { return TPeFile(path).Resources(); }

}  // namespace Resources
