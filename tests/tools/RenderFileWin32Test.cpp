// What a render on Win32 leaves where it writes when it is ended at once, as the console's Ctrl-C
// or a kill ends it, with no chance to clean up: the target as it was, and no temporary beside it.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Programs.hpp"
#include "QuorventaCommand.hpp"
#include "Waiting.hpp"

namespace {

TEST(RenderFileOnWin32, ARenderEndedAtOnceLeavesTheTargetAsItWasAndNoTemporary)
{
    const QvTest::TScratchFolder folder;
    const std::string target = folder.Write("board.gif", "old");
    QvTest::TRunningProgram render(QV_QUORVENTA_COMMAND, QvTest::SlowGif(target));
    ASSERT_TRUE(QvTest::TemporaryAppears(folder));
    render.Kill();
    render.Wait();
    EXPECT_TRUE(QvTest::Eventually([&] { return folder.Entries() == std::vector<std::string>{"board.gif"}; }))
        << folder.Entries().size() << " files";
    EXPECT_EQ(folder.Read("board.gif"), "old");
}

}  // namespace
