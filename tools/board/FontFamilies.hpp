#pragma once
// Which installed family draws a font name, so that the command can refuse a misspelt name where
// the platform would quietly fall back to the closest face, and say which face stands in for a
// family the system lacks.
#include <optional>
#include <string>
#include <vector>

namespace QuorventaTool {

// The family that draws name: name itself for an installed family, compared without regard to
// case, and for fontconfig's generic names (sans, sans-serif, serif, monospace, mono), which each
// system resolves to a face of its own; the metric-compatible family the system puts in place of
// one it lacks (Arial drawn as Liberation Sans); nothing for any other name.
std::optional<std::string> FontFamilyFor(const std::string& name);

// The installed families, sorted, each once, as --list-fonts prints them.
std::vector<std::string> InstalledFontFamilies();

// The installed families alone, as the system lists them: fontconfig's on Linux, GDI's on Win32.
std::vector<std::string> SystemFontFamilies();

// The family the system draws with the same metrics in place of name, which is not installed;
// nothing where it has none (on Win32, GDI's own substitutes apply).
std::optional<std::string> MetricSubstitute(const std::string& name);

}  // namespace QuorventaTool
