// What the dynamic loader makes of every built module and program: RUNPATH entries that never
// stand for the current directory, so that no library planted where a tool runs is loaded, and
// modules that can be unmapped once unloaded (no STB_GNU_UNIQUE symbol).
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Programs.hpp"

namespace fs = std::filesystem;

namespace {

const fs::path BuildDir = QV_BUILD_DIR;
const fs::path BinDir = fs::path(QV_QVPKG).parent_path();
const fs::path LibDir = QV_LIB_DIR;
// The installed copy and the outside projects built against it, which the install tests check.
const fs::path InstallWork = BuildDir / "tests" / "install" / "work";

bool IsLinkedElf(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    char header[18] = {};
    in.read(header, sizeof header);
    // e_type at offset 16: 2 an executable, 3 a shared object (programs built as PIE included).
    return in &&
           std::string(header, 4) ==
               "\x7f"
               "ELF" &&
           (header[16] == 2 || header[16] == 3);
}

// Every program and shared object of the build, the installed copy's and outside projects' aside.
std::vector<fs::path> BuiltFiles()
{
    std::vector<fs::path> files;
    for (auto entry = fs::recursive_directory_iterator(BuildDir); entry != fs::recursive_directory_iterator();
         ++entry) {
        const std::string name = entry->path().filename().string();
        if (entry->is_directory() && (name == "CMakeFiles" || entry->path() == InstallWork)) {
            entry.disable_recursion_pending();
            continue;
        }
        if (entry->is_regular_file() && !entry->is_symlink() && IsLinkedElf(entry->path()))
            files.push_back(entry->path());
    }
    return files;
}

std::string Readelf(const std::vector<std::string>& arguments)
{
    const QvTest::TProgramRun run = QvTest::RunProgram("/usr/bin/readelf", arguments);
    EXPECT_EQ(run.ExitCode, 0) << run.Errors;
    return run.Output;
}

std::vector<std::string> LinesWith(const std::string& text, const std::string& part)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.find(part) != std::string::npos) lines.push_back(line);
    return lines;
}

std::string Bracketed(const std::string& line)
{
    const std::size_t open = line.find('[');
    return line.substr(open + 1, line.rfind(']') - open - 1);
}

std::vector<std::string> SearchEntries(const fs::path& file)
{
    std::vector<std::string> entries;
    const std::string dynamic = Readelf({"-d", file.string()});
    for (const char* tag : {"(RUNPATH)", "(RPATH)"})
        for (const std::string& line : LinesWith(dynamic, tag)) {
            std::string rest = Bracketed(line);
            for (std::size_t colon; (colon = rest.find(':')) != std::string::npos; rest.erase(0, colon + 1))
                entries.push_back(rest.substr(0, colon));
            entries.push_back(rest);
        }
    return entries;
}

TEST(BuiltFiles, RunpathEntriesAreAbsoluteOrBesideTheFileNeverEmpty)
{
    const std::vector<fs::path> files = BuiltFiles();
    ASSERT_GE(files.size(), 10u);
    for (const fs::path& file : files)
        for (const std::string& entry : SearchEntries(file))
            EXPECT_TRUE(entry.starts_with("/") || entry.starts_with("$ORIGIN"))
                << file << " searches '" << entry << "'";
}

TEST(BuiltFiles, NoSharedObjectHoldsAUniqueSymbol)
{
    for (const fs::path& file : BuiltFiles()) {
        if (file.parent_path() == BinDir) continue;
        for (const std::string& line : LinesWith(Readelf({"--dyn-syms", "-W", file.string()}), " UNIQUE "))
            ADD_FAILURE() << file << " holds " << line;
    }
}

std::set<std::string> NeededLibraries()
{
    std::set<std::string> names;
    for (const fs::path& file : BuiltFiles())
        for (const std::string& line : LinesWith(Readelf({"-d", file.string()}), "(NEEDED)")) {
            const std::string name = Bracketed(line);
            if (!name.starts_with("ld-linux")) names.insert(name);
        }
    return names;
}

TEST(BuiltFiles, LibrariesPlantedInTheWorkingFolderAreNeverLoaded)
{
    const QvTest::TScratchFolder folder;
    for (const std::string& name : NeededLibraries()) fs::copy_file(QV_PLANTED_LIBRARY, folder.File(name));
    for (const char* tool : {"quorventa", "ledboard", "qvpkg", "qvdesign"}) {
        const QvTest::TProgramRun run = QvTest::RunProgram((BinDir / tool).string(), {"--help"}, folder.Path());
        EXPECT_EQ(run.ExitCode, 0) << tool << ": " << run.Errors;
        EXPECT_EQ(run.Errors.find("planted"), std::string::npos) << tool << ": " << run.Errors;
    }
}

}  // namespace
