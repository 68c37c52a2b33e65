#pragma once
// Whether a font name names a family that the system knows, so that the command can refuse a
// misspelt name where the platform would quietly fall back to the closest face.
#include <string>

namespace QuorventaTool {

// True for an installed family, compared without regard to case, and for fontconfig's generic
// names (sans, sans-serif, serif, monospace, mono), which each system resolves to a face of its own.
bool IsInstalledFontFamily(const std::string& name);

// The installed families alone, as the system lists them: fontconfig's on Linux, GDI's on Win32.
bool IsSystemFontFamily(const std::string& name);

}  // namespace QuorventaTool
