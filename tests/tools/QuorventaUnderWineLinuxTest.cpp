// The win32 build's quorventa.exe under wine against this build's quorventa, on dot-font boards,
// which need no font engine: both GIF writers are the project's own, so the files are the same
// bytes; the PNG writers differ (libpng, the Imaging Component), so their pictures are the same
// pixels. Files named by the arguments are given to each as its system spells them.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <quorventa/Graphics.hpp>

#include "QuorventaCommand.hpp"
#include "WineDesktop.hpp"
#include "Golden.hpp"

namespace QvTest {

namespace {

constexpr auto RunTimeout = std::chrono::seconds(120);
// An argument that starts with this names a file of the scratch folder.
constexpr char FileMark = '@';

std::vector<std::string> WithFiles(const std::vector<std::string>& args, const std::string& folder)
{
    std::vector<std::string> spelled;
    for (const std::string& arg : args)
        spelled.push_back(arg.starts_with(FileMark) ? folder + "/" + arg.substr(1) : arg);
    return spelled;
}

// An unlit LED of 17 x 17 distinct colours: more than a GIF palette holds, read from a PNG by each
// system's own reader.
void WriteManyColouredLed(const std::string& fileName)
{
    Graphics::TBitmap led;
    led.SetSize(17, 17);
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 17; ++x) led.ScanLine(y)[x] = (x * 15) | (y * 15) << 8 | 0x400000;
    led.SaveToFile(fileName);
}

// A digit between two characters of two bytes in UTF-8.
const std::string CyrillicText =
    "\xD0\x96"
    "7\xD0\x96";

TEST(QuorventaUnderWine, RendersWhatTheLinuxCommandRenders)
{
    const TWineDesktop desktop(false);
    QV_SKIP_WITHOUT_WINE_DESKTOP(desktop);
    const std::vector<std::string> manyColours{"--dot-font", "--led-off", "@led.png", "--columns", "1"};
    const std::vector<std::vector<std::string>> cases{
        Args(OneDigitBoard, {"--interval", "125", "--out", "@board.gif", "7"}),
        Args(OneDigitBoard, {"--cycles", "3", "--out", "@board.gif", "12"}),
        Args(OneDigitBoard, {"--still", "--out", "@board.gif", "77"}),
        Args(manyColours, {"--out", "@board.gif", "1"}),
        Args(manyColours, {"--out", "@board.png", "1"}),
        Args(OneDigitBoard, {"--step", "5", "--out", "@board.png", "7"}),
        Args(OneDigitBoard, {"--code-page", "1252", "--step", "5", "--out", "@board.png", "7"}),
        Args(OneDigitBoard, {"--text-file", "@text.txt", "--still", "--out", "@board.png"}),
        Args(OneDigitBoard, {"--code-page", "1251", "--text-file", "@text.txt", "--still", "--out", "@board.png"}),
    };
    for (const std::vector<std::string>& each : cases) {
        const TScratchFolder native;
        const TScratchFolder underWine;
        WriteManyColouredLed(native.File("led.png"));
        WriteManyColouredLed(underWine.File("led.png"));
        native.Write("text.txt", CyrillicText);
        underWine.Write("text.txt", CyrillicText);
        RenderOk(WithFiles(each, native.Path()));
        const TProgramRun run =
            desktop.Run("quorventa.exe", Args({"render"}, WithFiles(each, "Z:" + underWine.Path())), RunTimeout);
        ASSERT_EQ(run.ExitCode, 0) << testing::PrintToString(each) << run.Errors;
        EXPECT_EQ(run.Errors, "");
        if (std::find(each.begin(), each.end(), "@board.gif") != each.end())
            EXPECT_EQ(underWine.Read("board.gif"), native.Read("board.gif")) << testing::PrintToString(each);
        else
            EXPECT_EQ(PixelsOfFile(underWine.File("board.png")), PixelsOfFile(native.File("board.png")))
                << testing::PrintToString(each);
    }
}

TEST(QuorventaUnderWine, UnderWindows1252ACharacterWithoutAFormIsRefusedAsOnLinux)
{
    const TWineDesktop desktop(false);
    QV_SKIP_WITHOUT_WINE_DESKTOP(desktop);
    const TScratchFolder folder;
    folder.Write("text.txt", CyrillicText);
    const std::vector<std::string> args{"render", "--code-page", "1252", "--text-file", "text.txt", "--out", "b.png"};
    const TProgramRun native = RunProgram(QV_QUORVENTA_COMMAND, args, folder.Path());
    const TProgramRun underWine = desktop.Run("quorventa.exe", args, RunTimeout, folder.Path());
    EXPECT_EQ(native.ExitCode, 2);
    EXPECT_EQ(native.Errors, "quorventa: --text-file: Character U+0416 has no Windows-1252 form\n");
    EXPECT_EQ(underWine.ExitCode, native.ExitCode);
    EXPECT_EQ(underWine.Errors, native.Errors);
}

TEST(QuorventaUnderWine, PlayIsRefusedForWantOfAPosixTerminal)
{
    const TWineDesktop desktop(false);
    QV_SKIP_WITHOUT_WINE_DESKTOP(desktop);
    const TProgramRun run = desktop.Run("quorventa.exe", {"play", "--dot-font", "7"}, RunTimeout);
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_EQ(run.Errors,
              "quorventa: play needs a POSIX terminal, which this Windows build has not; render writes "
              "the board as PNG or GIF\n");
}

// Wine turns the SIGINT of a terminal's Ctrl-C into the console's Ctrl-C event.
TEST(QuorventaUnderWine, CtrlCDuringARenderEndsItWith130AndLeavesTheTargetAsItWas)
{
    const TWineDesktop desktop(false);
    QV_SKIP_WITHOUT_WINE_DESKTOP(desktop);
    const TScratchFolder folder;
    folder.Write("board.gif", "old");
    const std::unique_ptr<TXProgram> render = desktop.Start("quorventa.exe", SlowGif("board.gif"), folder.Path());
    ASSERT_TRUE(TemporaryAppears(folder)) << render->Errors();
    render->Signal(SIGINT);
    const TProgramRun run = Finish(*render, "quorventa.exe", RunTimeout);
    EXPECT_EQ(run.ExitCode, 130) << run.Errors;
    EXPECT_EQ(run.Errors, "");
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"board.gif"});
    EXPECT_EQ(folder.Read("board.gif"), "old");
}

}  // namespace

}  // namespace QvTest
