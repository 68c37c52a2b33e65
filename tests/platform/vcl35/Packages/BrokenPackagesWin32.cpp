#include <windows.h>

#include "BrokenPackages.hpp"

namespace QvTest {

namespace fs = std::filesystem;

namespace {

// The test program: a module without resources.
fs::path ThisProgram()
{
    std::wstring path(MAX_PATH, L'\0');
    path.resize(::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return path;
}

// A resource name in the resource section: its length in UTF-16 units, then the units.
std::string SectionName(const std::string& name)
{
    std::string bytes{static_cast<char>(name.size()), '\0'};
    for (const char c : name) bytes += std::string{c, '\0'};
    return bytes;
}

}  // namespace

std::vector<TBrokenPackage> TargetBrokenPackages()
{
    return {
        {"plain.bpl",
         [](const fs::path& p) { fs::copy_file(ThisProgram(), p); },
         {"Not a package module", "has no resource section .rsrc"}},
        {"noinfo.bpl",
         [](const fs::path& p) { CopyOfQuorventa(p, SectionName("PACKAGEINFO"), 2 * 11, std::string("X\0", 2)); },
         {"Not a package module", "has no PACKAGEINFO resource"}},
    };
}

}  // namespace QvTest
