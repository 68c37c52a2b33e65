/*
 * Reads QV_DISABLE anew on each call and looks for whole names in it, with case significant.
 */
#include "VectorSetsInternal.hpp"

#include <algorithm>
#include <cstdlib>

namespace Sysutils::Detail {

bool ListsName(std::string_view names, std::string_view name)
{
    constexpr std::string_view Separators = " ,";
    // Runs of separators are skipped, so " a,, b" holds just "a" and "b".
    for (std::size_t at = names.find_first_not_of(Separators); at != std::string_view::npos;) {
        const std::size_t end = std::min(names.find_first_of(Separators, at), names.size());
        if (names.substr(at, end - at) == name) return true;
        at = names.find_first_not_of(Separators, end);
    }
    return false;
}

std::string_view DisabledFastPaths()
{
    const char* const disabled = std::getenv("QV_DISABLE");
    // The view points into the environment's own storage, so a later change to the variable can
    // invalidate it.
    return disabled ? disabled : "";
}

bool VectorSetDisabled(std::string_view name)
{
    const std::string_view disabled = DisabledFastPaths();
    return ListsName(disabled, "all") || ListsName(disabled, name);
}

}  // namespace Sysutils::Detail
