#pragma once
// Whether a font name names a family that fontconfig knows, so that the command can refuse a
// misspelt name where the platform would quietly fall back to the closest face.
#include <string>

namespace QuorventaTool {

// True for an installed family, compared without regard to case, and for fontconfig's generic
// names (sans, sans-serif, serif, monospace, mono).
bool IsInstalledFontFamily(const std::string& name);

}  // namespace QuorventaTool
