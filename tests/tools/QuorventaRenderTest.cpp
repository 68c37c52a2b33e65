// quorventa render: still boards and marquee cycles, checked against golden pictures and against
// each other, so that the GIF shows exactly the windows the control paints.
#include <gtest/gtest.h>

#include <set>

#include <quorventa/Graphics.hpp>

#include "Golden.hpp"
#include "QuorventaCommand.hpp"

namespace QvTest {

namespace {

// A 6-column board of 3-pixel LEDs (pitch 4) showing one dot-font digit: the strip is 18 LED
// columns, 72 pixels: a lead-in of 7, the digit's 6, a tail of 5. The last position, 13, is the
// first whose window starts past the digit, so a cycle has 14 frames.
const std::vector<std::string> DigitBoard{"--dot-font", "--led-size", "3", "--columns", "6"};
// Positions 0 to 13, for one digit only: each further digit adds 6 columns and so 6 frames.
constexpr int DigitBoardFrames = 14;

// Appends the second list to a copy of the first, which leaves shared lists such as DigitBoard
// unchanged. Calls are nested where a test adds options in several places.
std::vector<std::string> Args(std::vector<std::string> args, const std::vector<std::string>& more)
{
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// Puts the subcommand in front, so callers pass only what follows "render". The run must succeed
// and print nothing to standard error, so a test that expects a note has to call RunQuorventa
// itself. A failed ASSERT_EQ ends this function but not the test that called it.
void RenderOk(const std::vector<std::string>& args)
{
    const TProgramRun result = RunQuorventa(Args({"render"}, args));
    ASSERT_EQ(result.ExitCode, 0) << result.Errors;
    EXPECT_EQ(result.Errors, "");
}

void LoadPng(const std::string& fileName, Graphics::TBitmap& picture) { picture.LoadFromFile(fileName); }

// Copies the pixels row by row, from the top, into one list without padding, so that pictures
// compare with a single EXPECT_EQ.
std::vector<std::uint32_t> PixelsOf(const Graphics::TBitmap& picture)
{
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < picture.GetHeight(); ++y)
        pixels.insert(pixels.end(), picture.ScanLine(y), picture.ScanLine(y) + picture.GetWidth());
    return pixels;
}

}  // namespace

TEST(QuorventaRender, StillBoardInTheDotFont)
{
    TScratchFolder folder;
    RenderOk({"--still", "--dot-font", "--led-size", "3", "--columns", "14", "--out", folder.File("still.png"),
              "12"});
    Graphics::TBitmap picture;
    LoadPng(folder.File("still.png"), picture);
    EXPECT_TRUE(MatchesGolden(picture, "tools/still-dot-12.png"));
}

TEST(QuorventaRender, StillBoardInTheFontAsHighAsTheText)
{
    TScratchFolder folder;
    RenderOk({"--still", "--size", "6", "--bold", "--led-size", "3", "--columns", "12", "--color", "#102030",
              "--out", folder.File("still.png"), "Hi"});
    Graphics::TBitmap picture;
    LoadPng(folder.File("still.png"), picture);
    EXPECT_TRUE(MatchesGolden(picture, "tools/still-font-Hi.png"));
}

TEST(QuorventaRender, PngAtAStepShowsThatWindowOfTheScrollingStrip)
{
    TScratchFolder folder;
    // The window at position 4 covers strip columns 4 to 9: the last three of the lead-in, then
    // the first three of the digit, which begins at column 7.
    RenderOk(Args(DigitBoard, {"--step", "4", "--out", folder.File("step.png"), "7"}));
    Graphics::TBitmap picture;
    LoadPng(folder.File("step.png"), picture);
    EXPECT_TRUE(MatchesGolden(picture, "tools/step4-dot-7.png"));
}

TEST(QuorventaRender, GifIsOneCycleWithTheIntervalAsDelayLoopingForever)
{
    TScratchFolder folder;
    RenderOk(Args(DigitBoard, {"--interval", "125", "--out", folder.File("cycle.gif"), "7"}));
    std::vector<Graphics::TBitmap> frames;
    const TGifContents gif = ReadGif(folder.File("cycle.gif"), frames);
    ASSERT_EQ(frames.size(), DigitBoardFrames);
    EXPECT_EQ(gif.DelaysCentiseconds, std::vector<int>(DigitBoardFrames, 13));
    EXPECT_TRUE(gif.LoopsForever);
    // The frames' own colours (black and the shades of the smooth LEDs): the palette is the
    // smallest power of two that holds them.
    std::set<std::uint32_t> colors;
    for (const Graphics::TBitmap& frame : frames)
        for (const std::uint32_t pixel : PixelsOf(frame)) colors.insert(pixel);
    ASSERT_LE(colors.size(), 256u);
    EXPECT_GE(static_cast<std::size_t>(gif.PaletteSize), colors.size());
    EXPECT_LT(static_cast<std::size_t>(gif.PaletteSize / 2), colors.size());
    EXPECT_TRUE(MatchesGolden(frames[0], "tools/gif-dot-7-frame0.png"));
    EXPECT_TRUE(MatchesGolden(frames[3], "tools/gif-dot-7-frame3.png"));
    EXPECT_TRUE(MatchesGolden(frames[12], "tools/gif-dot-7-frame12.png"));
}

// Ties the two output formats together: frame n of the GIF must have the same pixels as a PNG
// rendered with --step n, for every position of the cycle.
TEST(QuorventaRender, EveryGifFrameIsThePngAtThatStep)
{
    TScratchFolder folder;
    RenderOk(Args(DigitBoard, {"--out", folder.File("cycle.gif"), "7"}));
    std::vector<Graphics::TBitmap> frames;
    ReadGif(folder.File("cycle.gif"), frames);
    ASSERT_EQ(frames.size(), DigitBoardFrames);
    for (int step = 0; step < DigitBoardFrames; ++step) {
        const std::string png = folder.File("step" + std::to_string(step) + ".png");
        RenderOk(Args(DigitBoard, {"--step", std::to_string(step), "--out", png, "7"}));
        Graphics::TBitmap picture;
        LoadPng(png, picture);
        EXPECT_EQ(PixelsOf(frames[step]), PixelsOf(picture)) << "position " << step;
    }
}

TEST(QuorventaRender, FrameCountIsTheWrapLimitPlusOne)
{
    struct TCase {
        std::vector<std::string> Args;
        std::size_t Frames;
    };
    // Two digits scrolled: 12 glyph columns after a lead-in of 7 columns, so the last position is
    // 19. Unscrolled, one digit's strip is as wide as the board, a single position; two digits'
    // strip of 48 pixels gives 12 - 6 = 6.
    const std::vector<TCase> cases{
        {Args(DigitBoard, {"12"}), 20},
        {Args(DigitBoard, {"--still", "7"}), 1},
        {Args(DigitBoard, {"--still", "77"}), 7},
    };
    for (const TCase& each : cases) {
        TScratchFolder folder;
        RenderOk(Args(each.Args, {"--out", folder.File("cycle.gif")}));
        std::vector<Graphics::TBitmap> frames;
        ReadGif(folder.File("cycle.gif"), frames);
        EXPECT_EQ(frames.size(), each.Frames) << testing::PrintToString(each.Args);
    }
}

TEST(QuorventaRender, ColoursBeyondAPaletteAreCutToThreeThreeTwoBits)
{
    TScratchFolder folder;
    // An unlit LED of 17 x 17 distinct colours makes more than the format's 256.
    Graphics::TBitmap led;
    led.SetSize(17, 17);
    // Red follows x and green follows y in steps of 15, up to 16 * 15 = 240, which still fits a
    // byte. With blue fixed at 0x40, that makes 17 * 17 = 289 different colours.
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 17; ++x) led.ScanLine(y)[x] = (x * 15) | (y * 15) << 8 | 0x400000;
    led.SaveToFile(folder.File("led.png"));
    const std::vector<std::string> board{"--dot-font", "--led-off", folder.File("led.png"), "--columns", "1"};
    RenderOk(Args(board, {"--out", folder.File("cycle.gif"), "1"}));
    RenderOk(Args(board, {"--out", folder.File("still.png"), "1"}));
    std::vector<Graphics::TBitmap> frames;
    const TGifContents gif = ReadGif(folder.File("cycle.gif"), frames);
    EXPECT_EQ(gif.PaletteSize, 256);
    Graphics::TBitmap still;
    LoadPng(folder.File("still.png"), still);
    // The sizes are asserted first because the loops below index both pictures by the still one's
    // bounds.
    ASSERT_EQ(frames[0].GetWidth(), still.GetWidth());
    ASSERT_EQ(frames[0].GetHeight(), still.GetHeight());
    for (int y = 0; y < still.GetHeight(); ++y)
        for (int x = 0; x < still.GetWidth(); ++x) {
            const std::uint32_t expected = still.ScanLine(y)[x];
            const std::uint32_t actual = frames[0].ScanLine(y)[x];
            for (const int shift : {0, 8, 16}) {
                // Three bits give 8 levels about 255 / 7 = 36 apart, and two bits give 4 levels 85
                // apart. Blue, in the highest byte, is the channel with two bits, so a larger
                // difference is allowed there.
                const int step = shift == 16 ? 85 : 36;
                // Both channels become int before the subtraction, as an unsigned difference would
                // wrap round when the frame's value is the larger.
                ASSERT_LE(std::abs(int(expected >> shift & 0xFF) - int(actual >> shift & 0xFF)), step)
                    << "(" << x << ", " << y << ")";
            }
        }
}

// The first render has 20 frames and the second 14, so anything kept from the first file would
// show in the count.
TEST(QuorventaRender, AnExistingFileIsReplacedWhole)
{
    TScratchFolder folder;
    const std::string out = folder.File("board.gif");
    RenderOk(Args(DigitBoard, {"--out", out, "12"}));
    RenderOk(Args(DigitBoard, {"--out", out, "7"}));
    std::vector<Graphics::TBitmap> frames;
    ReadGif(out, frames);
    EXPECT_EQ(frames.size(), DigitBoardFrames);
    // The folder holds nothing else, so the render has left no temporary file beside the picture.
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"board.gif"});
}

}  // namespace QvTest
