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

// True once the program writes its file in the folder (within two minutes).
bool WritingStarts(const QvTest::TRunningProgram& program, const QvTest::TScratchFolder& folder)
{
    // The steady clock keeps the limit right even when the system time is changed during the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (std::chrono::steady_clock::now() < deadline) {
        // Looked at every two milliseconds, so that the caller can act while the file is still
        // being written.
        if (program.HoldsAFileIn(folder)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// The parameter is the number of the signal to send.
class RenderSignalTest : public testing::TestWithParam<int> {};

// SIGKILL and SIGQUIT are not caught: nothing is there to remove.
TEST_P(RenderSignalTest, LeavesTheTargetAsItWasNothingBesideAndEndsWithTheSignalsStatus)
{
    const QvTest::TScratchFolder folder;
    const std::string target = folder.Write("board.gif", "old");
    QvTest::TRunningProgram render(QV_QUORVENTA_COMMAND, SlowGif(target));
    // The signal must wait for this. Sent before the writing starts, it would find no temporary,
    // and the checks on the folder would pass without testing anything.
    ASSERT_TRUE(WritingStarts(render, folder));
    render.Signal(GetParam());
    const QvTest::TProgramRun run = render.Wait();
    // For SIGINT, number 2, this is 130, and for SIGKILL, number 9, it is 137. A killed program
    // cannot choose its own status, so Wait has to give a death by signal in this form too.
    EXPECT_EQ(run.ExitCode, 128 + GetParam()) << run.Errors;
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"board.gif"});
    EXPECT_EQ(folder.Read("board.gif"), "old");
}

// sigabbrev_np gives the name without its prefix, so the case for SIGINT ends in "INT" rather than
// in an index.
INSTANTIATE_TEST_SUITE_P(Signals, RenderSignalTest, testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGKILL),
                         [](const auto& test) { return std::string(sigabbrev_np(test.param)); });

TEST(RenderFileTest, AFileSizeLimitEndsItWithSIGXFSZAndLeavesNothingBeside)
{
    const QvTest::TScratchFolder folder;
    const std::string target = folder.Write("board.gif", "old");
    // The limit is set in the shell and kept across exec, which puts the command in the shell's
    // own process. A signal therefore ends the very process being waited for. The single quotes
    // hold as long as no argument contains one.
    std::string command = "ulimit -f 8; exec '" QV_QUORVENTA_COMMAND "'";
    for (const std::string& argument : SlowGif(target)) command += " '" + argument + "'";
    const QvTest::TProgramRun run = QvTest::RunProgram("/bin/sh", {"-c", command});
    EXPECT_EQ(run.ExitCode, 128 + SIGXFSZ) << run.Errors;
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"board.gif"});
    EXPECT_EQ(folder.Read("board.gif"), "old");
}

TEST(RenderFileTest, UnderNohupAHangupLeavesItWritingToTheEnd)
{
    const QvTest::TScratchFolder folder;
    const std::string target = folder.File("board.gif");
    // nohup takes the command to run as its first argument. It ignores SIGHUP and then becomes
    // that command, so the signal sent below reaches the renderer itself.
    std::vector<std::string> arguments{QV_QUORVENTA_COMMAND};
    for (const std::string& argument : SlowGif(target)) arguments.push_back(argument);
    QvTest::TRunningProgram render("/usr/bin/nohup", arguments);
    ASSERT_TRUE(WritingStarts(render, folder));
    render.Signal(SIGHUP);
    const QvTest::TProgramRun run = render.Wait();
    // Status 0 together with the GIF header shows that the render ran to its end, not just that it
    // outlived the signal.
    EXPECT_EQ(run.ExitCode, 0) << run.Errors;
    EXPECT_TRUE(folder.Read("board.gif").starts_with("GIF89a"));
}

mode_t ModeOf(const std::string& path)
{
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    // Keeps the permission bits with set-user, set-group and sticky, and drops the file type:
    // 0100600 becomes 0600.
    return status.st_mode & 07777;
}

const std::vector<std::string> SmallBoard{"render", "--dot-font", "--led-size", "3", "--columns", "4"};

// The arguments for a small, quick render of the text "7" to the given file. The ending of its
// name is the only thing here that tells the format.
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
    // A file newly made under a common umask would have 0644, so 0600 shows that the mode was
    // carried over to the new contents.
    EXPECT_EQ(ModeOf(target), 0600u);

    fs::create_directory(folder.File("real"));
    const std::string real = folder.Write("real/board.png", "old");
    // A relative link is resolved from the folder the link is in, so this points at the file just
    // written whatever the working directory is.
    fs::create_symlink("real/board.png", folder.File("link.png"));
    ASSERT_EQ(QvTest::RunQuorventa(Rendering(folder.File("link.png"))).ExitCode, 0);
    EXPECT_TRUE(fs::is_symlink(folder.File("link.png")));
    Graphics::TBitmap picture;
    // Read by its real path, not through the link. The old contents were no picture, so loading it
    // shows that the linked file got the new one.
    picture.LoadFromFile(real);
    EXPECT_EQ(picture.GetWidth(), 4 * 4);
    EXPECT_EQ(fs::directory_iterator(folder.File("real"))->path().filename(), "board.png");
}

TEST(RenderFileTest, ATargetThatCannotBeCreatedFailsNamingTheTargetAlone)
{
    const QvTest::TScratchFolder folder;
    // The folder "absent" is never made, so creating the file fails with "No such file or
    // directory".
    const std::string target = folder.File("absent/board.png");
    const QvTest::TProgramRun run = QvTest::RunQuorventa(Rendering(target));
    EXPECT_EQ(run.ExitCode, 1);
    // The whole text is compared, so the name of a temporary must not show up in it. Status 1 sets
    // this failure apart from the wrong usage that ends with 2.
    EXPECT_EQ(run.Errors, "quorventa: --out: Cannot create '" + target + "': No such file or directory\n");
}

}  // namespace
