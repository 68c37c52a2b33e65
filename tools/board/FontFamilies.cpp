#include "FontFamilies.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include <quorventa/Sysutils.hpp>

namespace QuorventaTool {

namespace {

// The generic names are ASCII, so ASCII case folding is enough to compare with them.
bool IsGenericFamily(const std::string& name)
{
    static constexpr std::array<std::string_view, 5> generic{"sans", "sans-serif", "serif", "monospace", "mono"};
    return std::ranges::any_of(generic, [&name](std::string_view family) { return Sysutils::SameText(name, family); });
}

}  // namespace

bool IsInstalledFontFamily(const std::string& name) { return IsGenericFamily(name) || IsSystemFontFamily(name); }

}  // namespace QuorventaTool
