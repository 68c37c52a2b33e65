#include "FontFamilies.hpp"

namespace QuorventaTool {

// The one family the page's program embeds (its faces are named in tools/ledboard/CMakeLists.txt).
std::vector<std::string> SystemFontFamilies() { return {"DejaVu Sans"}; }

std::optional<std::string> MetricSubstitute(const std::string&) { return std::nullopt; }

}  // namespace QuorventaTool
