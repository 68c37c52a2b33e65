// Files written aside: the target changes whole on Commit, and not at all otherwise.
#include <gtest/gtest.h>

#include <quorventa/Sysutils.hpp>

#include "FileAsideFixture.hpp"

namespace {

// Saves over target.txt, gives up a save halfway, and saves into a folder that does not exist.
// Content and entry count are checked together, so that a leftover temporary shows as a count
// above 1.
class FileAside : public QvTest::TFileAsideFixture {};

TEST_F(FileAside, CommitReplacesTheTargetWhole)
{
    Sysutils::SaveFileAside(target, "new content");
    EXPECT_EQ(Read(), "new content");
    EXPECT_EQ(Entries(), 1u);
}

TEST_F(FileAside, WithoutCommitTheTargetStaysAndNothingIsLeftBeside)
{
    {
        Sysutils::TFileAside file(target);
        // Commit is not called, so the end of the scope must discard this.
        file.Write("half");
    }
    EXPECT_EQ(Read(), "old");
    EXPECT_EQ(Entries(), 1u);
}

TEST_F(FileAside, AMissingFolderIsNamed)
{
    const std::string unreachable = folder.File("missing/x.txt");
    try {
        Sysutils::SaveFileAside(unreachable, "x");
        FAIL() << "no error";
    } catch (const Sysutils::EFCreateError& error) {
        EXPECT_NE(error.Message().find(unreachable), std::string::npos) << error.Message();
    }
}

}  // namespace
