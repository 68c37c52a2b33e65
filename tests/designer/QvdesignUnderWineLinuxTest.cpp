// qvdesign here and the win32 build's qvdesign.exe under wine run the same script on boards whose
// pixels need no font engine: scrolled boards at position 0, which shows none of the text, only the
// unlit LEDs, their picture from a PNG (read by each system's own reader), opaque or with its
// white transparent. The BMP snapshots, from the project's own writer, are the same bytes;
// the PNG snapshots, from each system's writer, the same pixels.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include <quorventa/Graphics.hpp>

#include "Programs.hpp"
#include "WineDesktop.hpp"
#include "Golden.hpp"

namespace {

using QvTest::PixelsOfFile;

const std::string Script =
    "load-package quorventa\n"
    "new-form\n"
    "set Form1.Width 60\n"
    "set Form1.Height 30\n"
    "add TLedScroller\n"
    "set LedScroller1.Left 2\n"
    "set LedScroller1.Top 3\n"
    "set LedScroller1.Width 33\n"
    "set LedScroller1.Height 17\n"
    "set LedScroller1.Color clNavy\n"
    "set LedScroller1.ImageLedOff 'led.png'\n"
    "set LedScroller1.RightEdge 2\n"
    "set LedScroller1.BottomEdge 0\n"
    "set LedScroller1.Scrolled True\n"
    "set LedScroller1.Text 'Hi'\n"
    "add TLedScroller\n"
    "set LedScroller2.Left 37\n"
    "set LedScroller2.Top 1\n"
    "set LedScroller2.Width 21\n"
    "set LedScroller2.Height 27\n"
    "set LedScroller2.Scrolled True\n"
    "set LedScroller2.Text '12:30'\n"
    "set LedScroller2.Color clTeal\n"
    "set LedScroller2.ImageLedOff 'led.png'\n"
    "set LedScroller2.TransparentBitmaps True\n"
    "get LedScroller2.TransparentBitmaps\n"
    "snapshot board.bmp\n"
    "snapshot board.png\n";

// An unlit LED of two colours and white.
void WriteLed(const QvTest::TScratchFolder& folder)
{
    Graphics::TBitmap led;
    led.SetSize(3, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x) led.ScanLine(y)[x] = (x + y) % 3 == 0 ? 0xFFFFFF : 0x203040 * (1 + x) + y;
    led.SaveToFile(folder.File("led.png"));
}

TEST(QvdesignUnderWine, BoardsThatShowNoGlyphsAreSnapshottedAlike)
{
    const QvTest::TWineDesktop desktop(false);
    QV_SKIP_WITHOUT_WINE_DESKTOP(desktop);
    const QvTest::TScratchFolder native;
    const QvTest::TScratchFolder underWine;
    for (const QvTest::TScratchFolder* folder : {&native, &underWine}) {
        folder->Write("script.txt", Script);
        WriteLed(*folder);
    }
    const QvTest::TProgramRun here = QvTest::RunProgram(QV_QVDESIGN_COMMAND, {"script.txt"}, native.Path());
    ASSERT_EQ(here.ExitCode, 0) << here.Errors;
    const QvTest::TProgramRun there =
        desktop.Run("qvdesign.exe", {"script.txt"}, std::chrono::seconds(120), underWine.Path());
    ASSERT_EQ(there.ExitCode, 0) << there.Errors;
    EXPECT_EQ(there.Errors, "");
    EXPECT_EQ(there.Output, here.Output);
    const std::string bmp = native.Read("board.bmp");
    EXPECT_TRUE(bmp.starts_with("BM"));
    EXPECT_EQ(underWine.Read("board.bmp"), bmp) << "the BMP snapshots differ";
    EXPECT_EQ(PixelsOfFile(underWine.File("board.png")), PixelsOfFile(native.File("board.png")));
}

}  // namespace
