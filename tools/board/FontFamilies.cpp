#include "FontFamilies.hpp"

#include <algorithm>
#include <array>
#include <string_view>

namespace QuorventaTool {

namespace {

// The generic names are ASCII, so ASCII case folding is enough to compare with them.
bool IsGenericFamily(const std::string& name)
{
    static constexpr std::array<std::string_view, 5> generic{"sans", "sans-serif", "serif", "monospace", "mono"};
    const auto sameName = [&name](std::string_view family) {
        return std::ranges::equal(name, family, [](char a, char b) {
            return (a >= 'A' && a <= 'Z' ? a + ('a' - 'A') : a) == b;
        });
    };
    return std::ranges::any_of(generic, sameName);
}

}  // namespace

bool IsInstalledFontFamily(const std::string& name) { return IsGenericFamily(name) || IsSystemFontFamily(name); }

}  // namespace QuorventaTool
