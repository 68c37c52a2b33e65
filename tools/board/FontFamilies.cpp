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
    return std::any_of(generic.begin(), generic.end(),
                       [&name](std::string_view family) { return Sysutils::SameText(name, family); });
}

bool IsSystemFontFamily(const std::string& name)
{
    const std::vector<std::string> families = SystemFontFamilies();
    return std::any_of(families.begin(), families.end(),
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
    // Not the ranges forms: clang 14 cannot build libstdc++'s ranges::unique, and the fuzzers are clang.
    std::sort(families.begin(), families.end());
    families.erase(std::unique(families.begin(), families.end()), families.end());
    return families;
}

}  // namespace QuorventaTool
