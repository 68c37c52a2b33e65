#pragma once
// Internal, not installed: which processor-specific fast paths QV_DISABLE switches off, for the
// units that keep one beside their portable path.
#include <string_view>

#include <quorventa/Platform.hpp>

namespace Sysutils::Detail {

// Whether names, separated by spaces or commas, hold name.
PACKAGE bool ListsName(std::string_view names, std::string_view name);
// What QV_DISABLE names, empty when it is not set.
PACKAGE std::string_view DisabledFastPaths();
// Whether QV_DISABLE switches the fast path name off: it lists name, or "all".
PACKAGE bool VectorSetDisabled(std::string_view name);

}  // namespace Sysutils::Detail
