// Files written aside: the target changes whole on Commit, and not at all otherwise.
#include <fstream>

#include <gtest/gtest.h>

#include <quorventa/Sysutils.hpp>

#include "Programs.hpp"

namespace {

class FileAside : public testing::Test {
protected:
    void SetUp() override { std::ofstream(target) << "old"; }

    std::string Read() const { return folder.Read("target.txt"); }
    std::size_t Entries() const { return folder.Entries().size(); }

    const QvTest::TScratchFolder folder;
    const std::string target = folder.File("target.txt");
};

TEST_F(FileAside, CommitReplacesTheTargetWhole)
{
    Sysutils::SaveFileAside(target, "new content");
    EXPECT_EQ(Read(), "new content");
    // The count shows that the temporary is gone too, not only that the content is right.
    EXPECT_EQ(Entries(), 1u);
}

TEST_F(FileAside, WithoutCommitTheTargetStaysAndNothingIsLeftBeside)
{
    {
        // The inner block ends the object's life before the checks below, so its destructor has
        // already cleaned up when they run.
        Sysutils::TFileAside file(target);
        file.Write("half");
        // The old target and the temporary, which lies in the same folder.
        EXPECT_EQ(Entries(), 2u);
    }
    EXPECT_EQ(Read(), "old");
    EXPECT_EQ(Entries(), 1u);
}

TEST_F(FileAside, AMissingFolderIsNamed)
{
    // The folder "missing" is never created. The message has to hold the whole path the caller
    // gave, not the name of a temporary.
    const std::string unreachable = folder.File("missing/x.txt");
    try {
        Sysutils::SaveFileAside(unreachable, "x");
        FAIL() << "no error";
    } catch (const Sysutils::EFOpenError& error) {
        EXPECT_NE(error.Message().find(unreachable), std::string::npos) << error.Message();
    }
}

}  // namespace
