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

bool IsSystemFontFamily(const std::string& name)
{
    return std::ranges::any_of(SystemFontFamilies(),
                               [&name](const std::string& family) { return Sysutils::SameText(name, family); });
}

}  // namespace

std::optional<std::string> FontFamilyFor(const std::string& name)
{
    if (IsGenericFamily(name) || IsSystemFontFamily(name)) return name;
    return MetricSubstitute(name);
}

std::vector<std::string> InstalledFontFamilies()
{
    std::vector<std::string> families = SystemFontFamilies();
    std::ranges::sort(families);
    const auto [first, last] = std::ranges::unique(families);
    families.erase(first, last);
    return families;
}

}  // namespace QuorventaTool
