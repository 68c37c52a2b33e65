// What render leaves where it writes: the target whole or as it was, never a half-written
// temporary beside it, whatever ends the command; and a target keeps its mode and its links.
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <quorventa/Graphics.hpp>

#include "Programs.hpp"
#include "QuorventaCommand.hpp"

namespace fs = std::filesystem;

namespace {

using QvTest::SlowGif;
using QvTest::TemporaryAppears;

class RenderSignalTest : public testing::TestWithParam<int> {};

TEST_P(RenderSignalTest, RemovesItsTemporaryLeavesTheTargetAndEndsWithTheSignalsStatus)
{
    const QvTest::TScratchFolder folder;
    const std::string target = folder.Write("board.gif", "old");
    QvTest::TRunningProgram render(QV_QUORVENTA_COMMAND, SlowGif(target));
    ASSERT_TRUE(TemporaryAppears(folder));
    render.Signal(GetParam());
    const QvTest::TProgramRun run = render.Wait();
    EXPECT_EQ(run.ExitCode, 128 + GetParam()) << run.Errors;
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"board.gif"});
    EXPECT_EQ(folder.Read("board.gif"), "old");
}

INSTANTIATE_TEST_SUITE_P(Signals, RenderSignalTest, testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& test) { return std::string(sigabbrev_np(test.param)); });

mode_t ModeOf(const std::string& path)
{
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

const std::vector<std::string> SmallBoard{"render", "--dot-font", "--led-size", "3", "--columns", "4"};

std::vector<std::string> Rendering(const std::string& out)
{
    std::vector<std::string> arguments = SmallBoard;
    arguments.insert(arguments.end(), {"--out", out, "7"});
    return arguments;
}

TEST(RenderFileTest, ATargetKeepsItsModeAndALinkStaysWithItsFileReplaced)
{
    const QvTest::TScratchFolder folder;
    const std::string target = folder.Write("private.png", "old");
    ::chmod(target.c_str(), 0600);
    ASSERT_EQ(QvTest::RunQuorventa(Rendering(target)).ExitCode, 0);
    EXPECT_EQ(ModeOf(target), 0600u);

    fs::create_directory(folder.File("real"));
    const std::string real = folder.Write("real/board.png", "old");
    fs::create_symlink("real/board.png", folder.File("link.png"));
    ASSERT_EQ(QvTest::RunQuorventa(Rendering(folder.File("link.png"))).ExitCode, 0);
    EXPECT_TRUE(fs::is_symlink(folder.File("link.png")));
    Graphics::TBitmap picture;
    picture.LoadFromFile(real);
    EXPECT_EQ(picture.GetWidth(), 4 * 4);
    EXPECT_EQ(fs::directory_iterator(folder.File("real"))->path().filename(), "board.png");
}

TEST(RenderFileTest, ATargetThatCannotBeCreatedFailsNamingTheTargetAlone)
{
    const QvTest::TScratchFolder folder;
    const std::string target = folder.File("absent/board.png");
    const QvTest::TProgramRun run = QvTest::RunQuorventa(Rendering(target));
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Errors, "quorventa: Cannot create '" + target + "': No such file or directory\n");
}

}  // namespace
