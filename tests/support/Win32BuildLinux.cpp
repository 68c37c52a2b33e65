/*
 * Locates the win32 build's files in its bin folder and explains why one is lacking.
 * Win32BuildLacks checks the folder, then the file, and only for a missing file reads the build's
 * CMake cache to choose between two reasons.
 */
#include "Win32Build.hpp"

#include <filesystem>
#include <fstream>

namespace QvTest {

namespace {

const std::string BuildFolder = QV_WIN32_BUILD_DIR;

// A build configured with QV_BUILD_TESTS=OFF has the programs and modules but no test programs.
bool ConfiguredWithoutTests()
{
    std::ifstream cache(BuildFolder + "/CMakeCache.txt");
    // rfind from position 0 matches at the line's start only, as in "QV_BUILD_TESTS:BOOL=OFF". An
    // absent cache yields no lines and so false.
    for (std::string line; std::getline(cache, line);)
        if (line.rfind("QV_BUILD_TESTS:BOOL=", 0) == 0) return line.substr(line.find('=') + 1) == "OFF";
    return false;
}

}  // namespace

std::string Win32BuildFile(const std::string& name) { return BuildFolder + "/bin/" + name; }

std::string Win32BuildLacks(const std::string& name)
{
    if (!std::filesystem::is_directory(BuildFolder + "/bin"))
        return "no win32 build in " + BuildFolder + "; `make test-win32` makes one";
    if (name.empty() || std::filesystem::is_regular_file(Win32BuildFile(name))) return "";
    if (ConfiguredWithoutTests())
        return "the win32 build in " + BuildFolder + " was configured without tests (QV_BUILD_TESTS=OFF)";
    return "the win32 build in " + BuildFolder + " has no " + name + "; `make test-win32` builds it";
}

}  // namespace QvTest
