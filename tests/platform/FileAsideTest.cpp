// Files written aside: the target changes whole on Commit, and not at all otherwise.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <gtest/gtest.h>

#include <Sysutils.hpp>

namespace {

namespace fs = std::filesystem;

// Checks that replacement content becomes visible only when it is committed. Each test gets a
// fresh folder holding one file with the text "old", and TearDown removes it. Read() shows what
// the target contains, while Entries() counts the files in the folder and so reveals a leftover
// working file. The process id in the folder's name keeps simultaneous runs apart.
class FileAside : public testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("qv-file-aside-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        target = (folder / "target.txt").string();
        std::ofstream(target) << "old";
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string Read() const
    {
        std::ifstream file(target);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }
    std::ptrdiff_t Entries() const { return std::distance(fs::directory_iterator(folder), fs::directory_iterator()); }

    fs::path folder;
    std::string target;
};

TEST_F(FileAside, CommitReplacesTheTargetWhole)
{
    Sysutils::SaveFileAside(target, "new content");
    EXPECT_EQ(Read(), "new content");
    EXPECT_EQ(Entries(), 1);
}

TEST_F(FileAside, WithoutCommitTheTargetStaysAndNothingIsLeftBeside)
{
    {
        Sysutils::TFileAside file(target);
        file.Write("half");
        // The unfinished content is a second file beside the target. Leaving the block destroys
        // the writer uncommitted, which must remove that file.
        EXPECT_EQ(Entries(), 2);
    }
    EXPECT_EQ(Read(), "old");
    EXPECT_EQ(Entries(), 1);
}

TEST_F(FileAside, AMissingFolderIsNamed)
{
    const std::string unreachable = (folder / "missing" / "x.txt").string();
    try {
        Sysutils::SaveFileAside(unreachable, "x");
        FAIL() << "no error";
    } catch (const Sysutils::EFOpenError& error) {
        // The message must contain the path that the caller asked for.
        EXPECT_NE(error.Message().find(unreachable), std::string::npos) << error.Message();
    }
}

}  // namespace
