#include <quorventa/PeFile.hpp>
#include <quorventa/Resources.hpp>

namespace Resources {

std::string ModuleResourcesPlace(const std::string&) { return PeResourcesPlace; }

// The project's own reader, as on Linux, so that both targets give one verdict on a file; the
// system's loader is more forgiving.
std::optional<TResourceDirectory> ReadModuleResources(const std::string& path) { return TPeFile(path).Resources(); }

}  // namespace Resources
