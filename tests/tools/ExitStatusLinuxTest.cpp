// One exit status convention for every tool, run as a user runs it: 0 when the work is done, 1 for
// a failure at run time with good input, 2 for bad input or usage; each failure says so in one line
// "TOOL: message" on standard error.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "Programs.hpp"
#include "XDisplay.hpp"

namespace QvTest {

namespace {

const std::string Module = QV_LIB_DIR "/quorventa.bpl";
// A script that writes one line on standard output.
const std::string PrintingScript = "new-form\nget Form1.Name\n";

// The program with its standard output sent to /dev/full, which refuses every write.
TProgramRun RunIntoFullDevice(const std::string& program, const std::vector<std::string>& arguments,
                              const std::string& input = "/dev/null")
{
    std::vector<std::string> shell{"-c", "exec \"$0\" \"$@\" >/dev/full", program};
    shell.insert(shell.end(), arguments.begin(), arguments.end());
    return RunProgram("/bin/sh", shell, "", input);
}

// The program allowed no byte in any file, and told of it by failing writes rather than a signal.
// Its errors reach the caught ones through cat, since the limit would stop them too; its status
// comes back on descriptor 3.
TProgramRun RunWithoutFileSpace(const std::string& program, const std::vector<std::string>& arguments)
{
    const char* const limited =
        "exec 4>&1; status=$({ { (ulimit -f 0; trap '' XFSZ; exec \"$0\" \"$@\" 3>&- 4>&-); "
        "echo $? >&3; } 2>&1 >&4 | cat >&2; } 3>&1); exit $status";
    std::vector<std::string> shell{"-c", limited, program};
    shell.insert(shell.end(), arguments.begin(), arguments.end());
    return RunProgram("/bin/sh", shell);
}

// The script on standard input, in the folder.
TProgramRun RunQvdesignScript(const TScratchFolder& folder, const std::string& script, bool intoFullDevice)
{
    const TScratchFolder inputs;
    const std::string scriptFile = inputs.Write("script.txt", script);
    return intoFullDevice ? RunIntoFullDevice(QV_QVDESIGN_COMMAND, {}, scriptFile)
                          : RunProgram(QV_QVDESIGN_COMMAND, {}, folder.Path(), scriptFile);
}

// ledboard on a private X server until q; skips the test when no X server starts.
TProgramRun RunLedboardUntilQ()
{
    TXServer server;
    if (!server.Started()) {
        [&] { GTEST_SKIP() << "no X server: " << server.Reason(); }();
        return {};
    }
    TXProgram board(server.Display(), QV_LEDBOARD, {"--still", "Hi"});
    const std::string window = FindWindow(server.Display(), "Hi - ledboard", std::chrono::seconds(20));
    if (window.empty()) return {-1, board.Output(), board.Errors()};
    // The window goes with the key's press, so xdotool's release of it may find no window.
    static_cast<void>(SendKeys(server.Display(), window, {"q"}));
    const std::optional<int> status = board.Wait(std::chrono::seconds(20));
    return {status.value_or(-1), board.Output(), board.Errors()};
}

// Run writes what it makes in the folder.
struct TExitCase {
    std::string Name;
    std::string Tool;
    int Status;
    std::function<TProgramRun(const TScratchFolder&)> Run;
};

std::ostream& operator<<(std::ostream& out, const TExitCase& exitCase) { return out << exitCase.Name; }

const std::vector<TExitCase> Cases{
    {"QuorventaRenders", "quorventa", 0,
     [](const TScratchFolder& folder) {
         return RunProgram(QV_QUORVENTA_COMMAND, {"render", "--out", folder.File("board.png"), "Hi"});
     }},
    {"QuorventaCannotWriteItsFile", "quorventa", 1,
     [](const TScratchFolder& folder) {
         return RunWithoutFileSpace(QV_QUORVENTA_COMMAND, {"render", "--out", folder.File("board.png"), "Hi"});
     }},
    {"QuorventaCannotCreateItsFile", "quorventa", 1,
     [](const TScratchFolder& folder) {
         return RunProgram(QV_QUORVENTA_COMMAND, {"render", "--out", folder.File("absent/board.png"), "Hi"});
     }},
    {"QuorventaCannotWriteItsPictureToStandardOutput", "quorventa", 1,
     [](const TScratchFolder&) {
         return RunIntoFullDevice(QV_QUORVENTA_COMMAND, {"render", "--out", "-", "Hi"});
     }},
    {"QuorventaGetsAnUnknownOption", "quorventa", 2,
     [](const TScratchFolder& folder) {
         return RunProgram(QV_QUORVENTA_COMMAND, {"render", "--frobnicate", "--out", folder.File("board.png")});
     }},
    {"QuorventaGetsAMissingPicture", "quorventa", 2,
     [](const TScratchFolder& folder) {
         return RunProgram(QV_QUORVENTA_COMMAND,
                           {"render", "--led-on", folder.File("absent.png"), "--out", folder.File("board.png")});
     }},
    {"LedboardShowsItsWindowUntilQ", "ledboard", 0, [](const TScratchFolder&) { return RunLedboardUntilQ(); }},
    {"LedboardHasNoDisplay", "ledboard", 1,
     [](const TScratchFolder&) {
         return RunProgram("/usr/bin/env", {"-u", "DISPLAY", QV_LEDBOARD, "Hi"});
     }},
    {"LedboardGetsAnUnknownOption", "ledboard", 2,
     [](const TScratchFolder&) {
         return RunProgram(QV_LEDBOARD, {"--frobnicate", "Hi"});
     }},
    {"LedboardGetsAMissingPicture", "ledboard", 2,
     [](const TScratchFolder& folder) {
         return RunProgram("/usr/bin/env", {"-u", "DISPLAY", QV_LEDBOARD, "--led-off", folder.File("absent.png")});
     }},
    {"QvpkgShowsAPackage", "qvpkg", 0,
     [](const TScratchFolder&) {
         return RunProgram(QV_QVPKG, {"info", Module});
     }},
    {"QvpkgCannotWriteItsOutput", "qvpkg", 1,
     [](const TScratchFolder&) {
         return RunIntoFullDevice(QV_QVPKG, {"info", Module});
     }},
    {"QvpkgGetsAnUnknownCommand", "qvpkg", 2,
     [](const TScratchFolder&) {
         return RunProgram(QV_QVPKG, {"unpack", Module});
     }},
    {"QvpkgGetsAFileThatIsNoModule", "qvpkg", 2,
     [](const TScratchFolder&) {
         const TScratchFolder inputs;
         return RunProgram(QV_QVPKG, {"info", inputs.Write("words.bpl", "words")});
     }},
    {"QvdesignRunsItsScript", "qvdesign", 0,
     [](const TScratchFolder& folder) { return RunQvdesignScript(folder, PrintingScript, false); }},
    {"QvdesignCannotWriteItsOutput", "qvdesign", 1,
     [](const TScratchFolder& folder) { return RunQvdesignScript(folder, PrintingScript, true); }},
    {"QvdesignGetsAnUnknownOption", "qvdesign", 2,
     [](const TScratchFolder&) { return RunProgram(QV_QVDESIGN_COMMAND, {"--frobnicate"}); }},
    {"QvdesignGetsAMissingScript", "qvdesign", 2,
     [](const TScratchFolder& folder) { return RunProgram(QV_QVDESIGN_COMMAND, {folder.File("absent.txt")}); }},
};

class ExitStatusTest : public testing::TestWithParam<TExitCase> {};

TEST_P(ExitStatusTest, TheStatusSaysHowItEndedAndAFailureIsOneLineNamingTheTool)
{
    const TScratchFolder folder;
    const TProgramRun run = GetParam().Run(folder);
    if (IsSkipped()) return;
    EXPECT_EQ(run.ExitCode, GetParam().Status) << run.Errors;
    if (GetParam().Status == 0) {
        EXPECT_EQ(run.Errors, "");
        return;
    }
    EXPECT_TRUE(run.Errors.starts_with(GetParam().Tool + ": ")) << run.Errors;
    EXPECT_EQ(run.Errors.find('\n'), run.Errors.size() - 1) << run.Errors;
    EXPECT_EQ(run.Output, "");
    EXPECT_TRUE(folder.Entries().empty()) << "a failed run leaves nothing behind";
}

INSTANTIATE_TEST_SUITE_P(EveryTool, ExitStatusTest, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<TExitCase>& each) { return each.param.Name; });

}  // namespace

}  // namespace QvTest
