// quorventa render: still boards and marquee cycles, checked against golden pictures and against
// each other, so that the GIF shows exactly the windows the control paints.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>

#include <quorventa/Graphics.hpp>

#include "GifFrames.hpp"
#include "Golden.hpp"
#include "QuorventaCommand.hpp"

namespace QvTest {

namespace {

void LoadPng(const std::string& fileName, Graphics::TBitmap& picture) { picture.LoadFromFile(fileName); }

}  // namespace

TEST(QuorventaRender, StillBoardInTheFontAsHighAsTheText)
{
    // "Hi" has the same bytes in UTF-8 and in Windows-1252, so one golden picture serves both
    // runs. The empty first entry leaves the default encoding in force.
    for (const std::vector<std::string>& codePage : {std::vector<std::string>{}, {"--code-page", "1252"}}) {
        TScratchFolder folder;
        RenderOk(Args(codePage, {"--still", "--size", "6", "--bold", "--led-size", "3", "--columns", "12", "--color",
                                 "#102030", "--out", folder.File("still.png"), "Hi"}));
        Graphics::TBitmap picture;
        LoadPng(folder.File("still.png"), picture);
        EXPECT_TRUE(MatchesGolden(picture, "tools/still-font-Hi.png")) << testing::PrintToString(codePage);
    }
}

// Under UTF-8, the default, any character a font has is accepted, drawn as its code page draws it.
TEST(QuorventaRender, TextBeyondOneCodePageIsDrawn)
{
    // The width is returned with the pixels because a flat list of pixels has no row ends: a 4 x 6
    // and a 6 x 4 picture of one colour would compare equal without it.
    const auto render = [](const std::vector<std::string>& args) {
        TScratchFolder folder;
        RenderOk(Args({"--still", "--led-size", "3", "--out", folder.File("board.png")}, args));
        Graphics::TBitmap picture;
        LoadPng(folder.File("board.png"), picture);
        return std::pair{picture.GetWidth(), PixelsOf(picture)};
    };
    // The picture is not compared; the call checks that one text may mix a letter of code page
    // 1252 with one of 1251. The literal is split after \x9F because a hex escape takes in every
    // hex digit that follows, and the "e" is one.
    render(
        {"Stra\xC3\x9F"
         "e \xD0\x96"});
    // Both calls pass the same UTF-8 bytes, so naming a code page must not change how the argument
    // is read. The letters are Cyrillic here and Greek in the next line, each in the code page
    // named.
    EXPECT_EQ(render({"--code-page", "1251", "\xD0\x96\xD0\xB8"}), render({"\xD0\x96\xD0\xB8"}));
    EXPECT_EQ(render({"--code-page", "1253", "\xCE\xA9"}), render({"\xCE\xA9"}));
}

TEST(QuorventaRender, GifIsOneCycleWithTheIntervalAsDelayLoopingForever)
{
    TScratchFolder folder;
    // 125 ms is 12.5 of the format's 1/100 s units, so this interval also shows the rounding: the
    // delays expected below are 13, not 12.
    RenderOk(Args(OneDigitBoard, {"--interval", "125", "--out", folder.File("cycle.gif"), "7"}));
    std::vector<Graphics::TBitmap> frames;
    const TGifContents gif = ReadGif(folder.File("cycle.gif"), frames);
    ASSERT_EQ(frames.size(), OneDigitBoardFrames);
    EXPECT_EQ(gif.DelaysCentiseconds, std::vector<int>(OneDigitBoardFrames, 13));
    // In a GIF's loop extension a count of 0 means without end. It differs from a GIF with no
    // extension, which plays once and is read back as no value.
    EXPECT_EQ(gif.Repeats, 0);
    // The frames' own colours (black and the shades of the smooth LEDs): the palette is the
    // smallest power of two that holds them.
    std::set<std::uint32_t> colors;
    // The colours of all frames are gathered before counting, since one palette size is checked
    // for the whole GIF. With 20 colours, for example, the size must be 32: 32 holds them, while
    // half of it, 16, does not.
    for (const Graphics::TBitmap& frame : frames)
        for (const std::uint32_t pixel : PixelsOf(frame)) colors.insert(pixel);
    ASSERT_LE(colors.size(), 256u);
    EXPECT_GE(static_cast<std::size_t>(gif.PaletteSize), colors.size());
    EXPECT_LT(static_cast<std::size_t>(gif.PaletteSize / 2), colors.size());
    // QuorventaPngTest.cpp compares the PNGs at steps 0, 3 and 12 with these same three pictures,
    // so a change to a golden affects both tests.
    EXPECT_TRUE(MatchesGolden(frames[0], "tools/gif-dot-7-frame0.png"));
    EXPECT_TRUE(MatchesGolden(frames[3], "tools/gif-dot-7-frame3.png"));
    EXPECT_TRUE(MatchesGolden(frames[12], "tools/gif-dot-7-frame12.png"));
}

TEST(QuorventaRender, EveryGifFrameIsThePngAtThatStep)
{
    TScratchFolder folder;
    RenderOk(Args(OneDigitBoard, {"--out", folder.File("cycle.gif"), "7"}));
    std::vector<Graphics::TBitmap> frames;
    ReadGif(folder.File("cycle.gif"), frames);
    ASSERT_EQ(frames.size(), OneDigitBoardFrames);
    // Each position is rendered by a separate run into its own file and compared with the frame of
    // that index. This covers the positions that have no golden picture, and a mismatch at one
    // position does not stop the check of the others.
    for (int step = 0; step < OneDigitBoardFrames; ++step) {
        const std::string png = folder.File("step" + std::to_string(step) + ".png");
        RenderOk(Args(OneDigitBoard, {"--step", std::to_string(step), "--out", png, "7"}));
        Graphics::TBitmap picture;
        LoadPng(png, picture);
        EXPECT_EQ(PixelsOf(frames[step]), PixelsOf(picture)) << "position " << step;
    }
}

TEST(QuorventaRender, FrameCountIsTheWrapLimitPlusOne)
{
    // Within TCase the name Args is the member; the calls in the list and the loop below are
    // outside the struct and reach the helper function that joins two lists.
    struct TCase {
        std::vector<std::string> Args;
        std::size_t Frames;
    };
    // Two digits scrolled: 12 glyph columns after a lead-in of 7 columns, so the last position is
    // 19. Unscrolled, one digit's strip is as wide as the board, a single position; two digits'
    // strip of 48 pixels gives 12 - 6 = 6.
    const std::vector<TCase> cases{
        {Args(OneDigitBoard, {"12"}), 20},
        {Args(OneDigitBoard, {"--still", "7"}), 1},
        {Args(OneDigitBoard, {"--still", "77"}), 1},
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
    // The column goes into the low byte, the row into the next, and the third byte stays 0x40: x =
    // 1, y = 2 gives 0x401E0F. The largest value, 16 * 15 = 240, still fits its byte, so no two of
    // the 289 pixels are alike.
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 17; ++x) led.ScanLine(y)[x] = (x * 15) | (y * 15) << 8 | 0x400000;
    led.SaveToFile(folder.File("led.png"));
    const std::vector<std::string> board{"--dot-font", "--led-off", folder.File("led.png"), "--columns", "1"};
    // The same board is written twice: the GIF with its colours cut, and the PNG as the reference
    // with its colours whole. Neither --step nor --still is given, so the PNG is taken to show the
    // same position as the GIF's first frame.
    RenderOk(Args(board, {"--out", folder.File("cycle.gif"), "1"}));
    RenderOk(Args(board, {"--out", folder.File("still.png"), "1"}));
    std::vector<Graphics::TBitmap> frames;
    const TGifContents gif = ReadGif(folder.File("cycle.gif"), frames);
    EXPECT_EQ(gif.PaletteSize, 256);
    Graphics::TBitmap still;
    LoadPng(folder.File("still.png"), still);
    // The sizes must agree before the loops run, because they walk the still picture's rows and
    // columns and read the frame at the same places.
    ASSERT_EQ(frames[0].GetWidth(), still.GetWidth());
    ASSERT_EQ(frames[0].GetHeight(), still.GetHeight());
    for (int y = 0; y < still.GetHeight(); ++y)
        for (int x = 0; x < still.GetWidth(); ++x) {
            const std::uint32_t expected = still.ScanLine(y)[x];
            const std::uint32_t actual = frames[0].ScanLine(y)[x];
            // Three bits give 8 levels about 255 / 7 = 36 apart, and the two bits of the highest
            // byte give 4 levels 255 / 3 = 85 apart. A channel may therefore differ from the PNG
            // by no more than one level.
            for (const int shift : {0, 8, 16}) {
                const int step = shift == 16 ? 85 : 36;
                // The channels are converted to int before subtracting; as unsigned values a
                // darker expected channel would wrap round to a huge difference.
                ASSERT_LE(std::abs(int(expected >> shift & 0xFF) - int(actual >> shift & 0xFF)), step)
                    << "(" << x << ", " << y << ")";
            }
        }
}

// An unlit LED of 200 colours in no order makes frames whose strings of colours rarely repeat, so
// that the coding table fills and starts over many times within a frame.
TEST(QuorventaRender, FramesOfManyColoursInNoOrderAreEachThePngAtThatStep)
{
    TScratchFolder folder;
    Graphics::TBitmap led;
    led.SetSize(16, 16);
    // A fixed start value makes the sequence, and so the picture, the same on every run.
    std::uint32_t state = 12345;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // The product overflows on purpose: unsigned arithmetic wraps modulo 2^32. The shade
            // is taken from bits 16 and up because the low bits of such a generator repeat after
            // short periods.
            state = state * 1103515245u + 12345u;
            // The remainder 0 to 199 plus 1 gives shades 1 to 200, never black, and the factor
            // copies the shade into three bytes: 200 becomes 0xC8C8C8. At most 200 greys leave
            // room in a palette of 256 for the lit LED, so no colour is cut and the pixels below
            // can be compared exactly.
            led.ScanLine(y)[x] = 0x010101u * (1 + (state >> 16) % 200);
        }
    led.SaveToFile(folder.File("led.png"));
    const std::vector<std::string> board{"--dot-font", "--led-off", folder.File("led.png"), "--columns", "60"};
    RenderOk(Args(board, {"--out", folder.File("cycle.gif"), "1"}));
    std::vector<Graphics::TBitmap> frames;
    const TGifContents gif = ReadGif(folder.File("cycle.gif"), frames);
    // Position 40 is read below, so there must be at least 41 frames.
    ASSERT_GT(frames.size(), 40u);
    EXPECT_EQ(gif.PaletteSize, 256) << "200 greys and the lit LED's colours";
    for (const int step : {0, 7, 40}) {
        const std::string png = folder.File("step" + std::to_string(step) + ".png");
        RenderOk(Args(board, {"--step", std::to_string(step), "--out", png, "1"}));
        Graphics::TBitmap picture;
        LoadPng(png, picture);
        EXPECT_EQ(PixelsOf(frames[static_cast<std::size_t>(step)]), PixelsOf(picture)) << "position " << step;
    }
}

TEST(QuorventaRender, AnExistingFileIsReplacedWhole)
{
    TScratchFolder folder;
    const std::string out = folder.File("board.gif");
    // The first run writes the longer cycle, that of two digits, so frames left over from it would
    // show in the count below.
    RenderOk(Args(OneDigitBoard, {"--out", out, "12"}));
    RenderOk(Args(OneDigitBoard, {"--out", out, "7"}));
    std::vector<Graphics::TBitmap> frames;
    ReadGif(out, frames);
    EXPECT_EQ(frames.size(), OneDigitBoardFrames);
    // The folder's listing also shows that the run leaves no temporary file beside the result.
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"board.gif"});
}

}  // namespace QvTest

namespace QvTest {

namespace {

// An area is left, top, width and height, so a full frame starts at 0, 0 and has the board's size.
// Each comparison adds 0 or 1 to the count.
int FullFrames(const TGifContents& gif, int width, int height)
{
    int count = 0;
    for (const std::vector<int>& area : gif.FrameAreas) count += area == std::vector<int>{0, 0, width, height};
    return count;
}

}  // namespace

TEST(QuorventaRender, GifFramesAfterTheFirstHoldOnlyWhatChangedUnchangedPixelsTransparentWhereThatIsSmaller)
{
    TScratchFolder folder;
    RenderOk(Args(OneDigitBoard, {"--out", folder.File("cycle.gif"), "7"}));
    std::vector<Graphics::TBitmap> frames;
    const TGifContents gif = ReadGif(folder.File("cycle.gif"), frames);
    ASSERT_EQ(gif.FrameAreas.size(), OneDigitBoardFrames);
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(gif.FrameAreas[0], (std::vector<int>{0, 0, 24, 32}));
    EXPECT_FALSE(gif.FrameTransparent[0]);
    // The one full frame is the first, checked above; a later frame that repainted the whole board
    // would make the count 2.
    EXPECT_EQ(FullFrames(gif, 24, 32), 1) << "every later frame is a smaller rectangle";
    EXPECT_GT(std::count(gif.FrameTransparent.begin(), gif.FrameTransparent.end(), true), 0);
    // Positions 1 and 2 show the same unlit LEDs as position 0: a frame of one unchanged pixel.
    EXPECT_EQ(gif.FrameAreas[1], (std::vector<int>{0, 0, 1, 1}));
}

TEST(QuorventaRender, CyclesSetHowOftenTheGifPlays)
{
    // The expected value is the number of plays less one, so 3 cycles give 2. One cycle must give
    // no extension at all, since 1 - 1 = 0 would mean endless play. 65536 cycles give 65535, the
    // most that the extension's 16-bit count holds.
    struct TCase {
        std::vector<std::string> Args;
        std::optional<int> Repeats;
    };
    // Browsers play a GIF once and then repeat it as often as its loop extension says.
    const std::vector<TCase> cases{
        {{}, 0},
        {{"--cycles", "0"}, 0},
        {{"--cycles", "1"}, std::nullopt},
        {{"--cycles", "3"}, 2},
        {{"--loop", "5"}, 4},
        {{"--cycles", "65536"}, 65535},
    };
    for (const TCase& each : cases) {
        TScratchFolder folder;
        RenderOk(Args(Args(OneDigitBoard, each.Args), {"--out", folder.File("cycle.gif"), "7"}));
        std::vector<Graphics::TBitmap> frames;
        EXPECT_EQ(ReadGif(folder.File("cycle.gif"), frames).Repeats, each.Repeats) << testing::PrintToString(each.Args);
    }
}

TEST(QuorventaRender, AGifIntervalBelowTwentyMillisecondsIsRaisedWithANote)
{
    TScratchFolder folder;
    // The program is run directly because its error output is expected to hold a note, which is
    // compared as a whole, and the exit code must still be 0.
    const TProgramRun run =
        RunQuorventa(Args({"render"}, Args(OneDigitBoard, {"--interval", "5", "--out", folder.File("fast.gif"), "7"})));
    ASSERT_EQ(run.ExitCode, 0) << run.Errors;
    EXPECT_EQ(run.Errors, "quorventa: note: --interval 5 is raised to 20 ms in a GIF, which viewers show no faster\n");
    std::vector<Graphics::TBitmap> frames;
    EXPECT_EQ(ReadGif(folder.File("fast.gif"), frames).DelaysCentiseconds, std::vector<int>(OneDigitBoardFrames, 2));
}

// The command that made the README's picture, as the README gives it, with its --out replaced.
std::vector<std::string> ReadmeBoardCommand(const std::string& outFile)
{
    std::ifstream readme(std::string(QV_SOURCE_DIR) + "/README.md");
    const std::string text((std::istreambuf_iterator<char>(readme)), {});
    const std::size_t start = text.find("`build/bin/quorventa render ");
    // If the command is not found, start + 1 wraps to 0 and this search runs from the top of the
    // text; the check of start below still rejects that case.
    const std::size_t end = text.find('`', start + 1);
    if (start == std::string::npos || end == std::string::npos) return {};
    std::istringstream words(text.substr(start + 1, end - start - 1));
    std::vector<std::string> args;
    // std::quoted reads a text in double quotes as one argument and drops the quotes, so a message
    // with spaces stays whole. Single quotes and other shell syntax are not interpreted.
    for (std::string word; words >> std::quoted(word);) args.push_back(word);
    const auto out = std::find(args.begin(), args.end(), "--out");
    if (args.size() < 2 || out == args.end() || out + 1 == args.end()) return {};
    *(out + 1) = outFile;
    // The program's path is dropped, so the list starts with "render". An empty list means that
    // the command or its --out value was not found.
    return {args.begin() + 1, args.end()};
}

// What a pass shows: each picture, by a hash of its pixels, and for how many 1/100 s; gifsicle joins
// frames that show the same into one that lasts as long.
std::vector<std::pair<std::uint64_t, int>> Timeline(const std::string& gifFile)
{
    // The frames are hashed as they are read and not kept: 549 frames of 1200 x 190 pixels at 4
    // bytes each would take about 500 MB.
    std::vector<std::uint64_t> hashes;
    const TGifContents gif = ReadGif(gifFile, [&hashes](Graphics::TBitmap& shown) {
        std::uint64_t hash = 14695981039346656037u;
        for (const std::uint32_t pixel : PixelsOf(shown)) hash = (hash ^ pixel) * 1099511628211u;
        hashes.push_back(hash);
    });
    std::vector<std::pair<std::uint64_t, int>> timeline;
    for (std::size_t i = 0; i < hashes.size(); ++i) {
        // Only neighbours are joined: pictures A, A, B with delays of 5 each become A for 10 and B
        // for 5, while A, B, A stays three entries.
        if (timeline.empty() || timeline.back().first != hashes[i]) timeline.emplace_back(hashes[i], 0);
        timeline.back().second += gif.DelaysCentiseconds[i];
    }
    return timeline;
}

class GifSizeTest : public testing::TestWithParam<std::string> {};

TEST_P(GifSizeTest, IsAtMostATenthLargerThanGifsicleMakesIt)
{
    if (std::system("gifsicle --version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "gifsicle is not installed (scripts/install-deps installs it)";
    TScratchFolder folder;
    const std::string ours = folder.File("ours.gif");
    std::vector<std::string> args = ReadmeBoardCommand(ours);
    ASSERT_FALSE(args.empty()) << "README.md gives no render command for docs/board.gif";
    // The parameter "readme" keeps the command read above; the banner replaces it with a list of
    // the same form, "render" first.
    if (GetParam() == "banner") {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        GTEST_SKIP() << "the banner's 549 frames take minutes in a sanitized build; the README's board stands for it";
#endif
        args = {"render", "--width", "1200",  "--height", "190",
                "--size", "14",      "--out", ours,       "Quorventa: your message on an LED board"};
    }
    // "render" is left out here because RenderOk puts it in front itself.
    RenderOk({args.begin() + 1, args.end()});
    const std::string optimized = folder.File("gifsicle.gif");
    ASSERT_EQ(RunProgram("/usr/bin/env", {"gifsicle", "-O3", ours, "-o", optimized}).ExitCode, 0);
    const auto ourSize = std::filesystem::file_size(ours);
    const auto theirSize = std::filesystem::file_size(optimized);
    std::cout << GetParam() << ": " << ourSize << " bytes, gifsicle -O3 " << theirSize << " bytes\n";
    // The ratio is checked in whole numbers: against 1000 bytes, 1100 pass (11000 <= 11000) and
    // 1101 do not.
    EXPECT_LE(ourSize * 10, theirSize * 11) << ourSize << " bytes against gifsicle's " << theirSize;
    // A small file counts only if it shows the same. Comparing timelines instead of frames allows
    // for the frames that gifsicle joins.
    EXPECT_EQ(Timeline(ours), Timeline(optimized)) << "both show the same pictures for the same time";
}

INSTANTIATE_TEST_SUITE_P(ReadmeBoardAndBanner, GifSizeTest, testing::Values("readme", "banner"));

}  // namespace QvTest
