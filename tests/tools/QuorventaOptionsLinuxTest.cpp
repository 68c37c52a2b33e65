// What the board options do to the pictures quorventa renders: colours in every notation, PNG LEDs
// with alpha, the size that no terminal sets, rows centred on a taller board, the text from a file
// or standard input, long tickers, and a PNG that shows the text.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <quorventa/Graphics.hpp>

#include "Golden.hpp"
#include "QuorventaCommand.hpp"
#include "TmuxPane.hpp"
#include "Waiting.hpp"

namespace QvTest {

namespace {

// Renders a PNG with the options and the text into the folder and loads it.
testing::AssertionResult RenderPng(const TScratchFolder& folder, const std::vector<std::string>& options,
                                   Graphics::TBitmap& picture, const std::string& name = "board.png")
{
    // The options follow --out, so a text that the caller puts last ends the command line.
    const TProgramRun run = RunQuorventa(Args({"render", "--out", folder.File(name)}, options));
    // Any message fails the render even at status 0, so a test that expects a note on standard
    // error has to run the command itself.
    if (run.ExitCode != 0 || !run.Errors.empty())
        return testing::AssertionFailure() << "status " << run.ExitCode << ": " << run.Errors;
    picture.LoadFromFile(folder.File(name));
    return testing::AssertionSuccess();
}

// The pixels are compared as whole 32-bit values, so the expected colours in the tests need a zero
// top byte, as in 0x00BBGGRR.
std::set<std::uint32_t> ColorsIn(const Graphics::TBitmap& picture)
{
    std::set<std::uint32_t> colors;
    for (int y = 0; y < picture.GetHeight(); ++y)
        colors.insert(picture.ScanLine(y), picture.ScanLine(y) + picture.GetWidth());
    return colors;
}

// Rows top to top + height of the picture.
std::vector<std::uint32_t> RowsOf(const Graphics::TBitmap& picture, int top, int height)
{
    // The rows are copied without a check of the range, so the caller first makes sure that top +
    // height is within the picture.
    std::vector<std::uint32_t> pixels;
    for (int y = top; y < top + height; ++y)
        pixels.insert(pixels.end(), picture.ScanLine(y), picture.ScanLine(y) + picture.GetWidth());
    return pixels;
}

// An "8" in the dot font of 9-pixel LEDs, whose bodies show their colours exactly.
const std::vector<std::string> ColorBoard{"--still", "--dot-font", "--led-size", "9", "8"};

struct TColorCase {
    // The test chooses its further checks by this exact spelling: a case with "-c" gets neither
    // the check of the unlit LEDs nor that of the corner.
    std::string Option;
    std::string Notation;
    // 0x00BBGGRR
    std::uint32_t Color;
};

// GoogleTest prints the parameter with this operator when a case fails, and finds it because it is
// in the namespace of the struct.
std::ostream& operator<<(std::ostream& out, const TColorCase& each)
{
    return out << each.Option << " " << each.Notation;
}

class ColorNotationTest : public testing::TestWithParam<TColorCase> {};

// An unlit LED, unless the options give its colour, is the lit colour at 5/16 of its brightness.
std::uint32_t Dimmed(std::uint32_t color)
{
    std::uint32_t dim = 0;
    // Each channel is scaled by itself, and the 8 rounds to the nearest value: 0xFF gives (255 * 5
    // + 8) / 16 = 80, or 0x50, and 0xBF gives 963 / 16 = 60, or 0x3C. No result exceeds 80, so
    // nothing spills into the next channel. The division binds tighter than the shift that puts
    // the value back.
    for (const int shift : {0, 8, 16}) dim |= ((color >> shift & 0xFF) * 5 + 8) / 16 << shift;
    return dim;
}

}  // namespace

TEST_P(ColorNotationTest, TheColourReachesTheLedPixels)
{
    const TColorCase& each = GetParam();
    TScratchFolder folder;
    Graphics::TBitmap picture;
    // The option under test goes before ColorBoard, whose last element is the text "8".
    ASSERT_TRUE(RenderPng(folder, Args({each.Option, each.Notation}, ColorBoard), picture));
    const std::set<std::uint32_t> colors = ColorsIn(picture);
    EXPECT_TRUE(colors.contains(each.Color)) << std::hex << each.Color;
    // These cases give no --off-color, so the unlit LEDs must follow the lit colour.
    if (each.Option == "--led-color") {
        EXPECT_TRUE(colors.contains(Dimmed(each.Color))) << "unlit LEDs";
    }
    // Finding the colour somewhere in the picture would not show that it is the board's, so one
    // pixel outside the LED bodies is compared as well.
    if (each.Option == "--color") {
        EXPECT_EQ(picture.ScanLine(0)[0], each.Color) << "a corner shows the board";
    }
}

// Red is the lowest byte of the expected values, the reverse of the notation's order. "#0F8"
// doubles its digits to 00, FF, 88 and is expected as 0x88FF00; "rgb( 200 100 50 )" is C8, 64, 32
// and becomes 0x3264C8. The names vary in upper and lower case, in the cl prefix and in the hyphen
// of "Warm-White".
INSTANTIATE_TEST_SUITE_P(
    EveryNotation, ColorNotationTest,
    testing::Values(TColorCase{"--led-color", "orange", 0x00A5FF}, TColorCase{"--led-color", "RebeccaPurple", 0x993366},
                    TColorCase{"-c", "#0F8", 0x88FF00}, TColorCase{"--led-color", "#12ab9C", 0x9CAB12},
                    TColorCase{"--led-color", "rgb(1,2,3)", 0x030201},
                    TColorCase{"--led-color", "rgb( 200 100 50 )", 0x3264C8},
                    TColorCase{"--led-color", "clNavy", 0x800000}, TColorCase{"--led-color", "LIME", 0x00FF00},
                    TColorCase{"--off-color", "teal", 0x808000}, TColorCase{"--off-color", "#123", 0x332211},
                    TColorCase{"--color", "navy", 0x800000}, TColorCase{"--color", "rgb(0,0,255)", 0xFF0000},
                    TColorCase{"--color", "clWindow", 0xFFFFFF}, TColorCase{"--led-color", "amber", 0x00BFFF},
                    TColorCase{"--led-color", "Warm-White", 0x6BB4FF}, TColorCase{"--led-color", "coolwhite", 0xFFEEE6},
                    TColorCase{"--led-color", "puregreen", 0x50FF00}));

// The tests' fonts with the Liberation faces and the system's metric aliases, which the tests'
// own configuration leaves out: under wine they would change the default face. The aliases come
// first, before that configuration sends every other family to the default face.
std::string MetricFacesConfig(const TScratchFolder& folder)
{
    // QV_SOURCE_DIR is joined to the strings beside it at compile time, so it has to be a string
    // literal. The result is used as the path of the written file, which RunWithFonts puts into
    // FONTCONFIG_FILE.
    return folder.Write("metric-faces.conf",
                        "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                        "<fontconfig>\n"
                        "  <dir>/usr/share/fonts/truetype/liberation</dir>\n"
                        "  <include>/usr/share/fontconfig/conf.avail/30-metric-aliases.conf</include>\n"
                        "  <include>" QV_SOURCE_DIR
                        "/tests/fonts/fonts.conf</include>\n"
                        "</fontconfig>\n");
}

// quorventa with the arguments, seeing the fonts of the configuration.
TProgramRun RunWithFonts(const std::string& config, const std::vector<std::string>& arguments)
{
    // env sets the variable for the command alone and leaves the test's own environment as it is.
    // The assignment has to come first, since env takes the first word without an equals sign as
    // the command.
    return RunProgram("/usr/bin/env", Args({"FONTCONFIG_FILE=" + config, QV_QUORVENTA_COMMAND}, arguments));
}

// Asked is the family given to --font, and Drawn is the installed family expected in its place,
// spelled as the note prints it.
struct TFontSubstitute {
    std::string Asked;
    std::string Drawn;
};

class FontSubstituteTest : public testing::TestWithParam<TFontSubstitute> {};

TEST_P(FontSubstituteTest, AFamilyWithAMetricCompatibleFaceIsDrawnInItWithANote)
{
    const TScratchFolder folder;
    const std::string config = MetricFacesConfig(folder);
    // RenderPng would reject the note on standard error, so the command is run directly.
    const TProgramRun run =
        RunWithFonts(config, {"render", "--font", GetParam().Asked, "--out", folder.File("asked.png"), "Hi"});
    ASSERT_EQ(run.ExitCode, 0) << run.Errors;
    // The whole of standard error is compared, so there must be exactly this one line, with the
    // family as it was typed: 'helvetica' stays in lower case.
    EXPECT_EQ(run.Errors,
              "quorventa: note: --font '" + GetParam().Asked + "' is drawn in '" + GetParam().Drawn + "'\n");
    // The same text in the substitute asked for by its own name is the reference. Its empty
    // standard error shows that the note comes only with a substitution, and the equal pixels show
    // that the note tells the truth.
    const TProgramRun drawn =
        RunWithFonts(config, {"render", "--font", GetParam().Drawn, "--out", folder.File("drawn.png"), "Hi"});
    ASSERT_EQ(drawn.ExitCode, 0) << drawn.Errors;
    EXPECT_EQ(drawn.Errors, "");
    EXPECT_EQ(PixelsOfFile(folder.File("asked.png")), PixelsOfFile(folder.File("drawn.png")));
}

// The cases are named by their index, 0 to 3, because a test name may not contain the spaces of
// the family names.
INSTANTIATE_TEST_SUITE_P(TheCommonFamilies, FontSubstituteTest,
                         testing::Values(TFontSubstitute{"Arial", "Liberation Sans"},
                                         TFontSubstitute{"helvetica", "Liberation Sans"},
                                         TFontSubstitute{"Times New Roman", "Liberation Serif"},
                                         TFontSubstitute{"Courier", "Liberation Mono"}),
                         [](const auto& test) { return std::to_string(test.index); });

TEST(QuorventaOptions, ListFontsPrintsTheInstalledFamiliesOneALine)
{
    const TScratchFolder folder;
    const TProgramRun run = RunWithFonts(MetricFacesConfig(folder), {"render", "--list-fonts"});
    ASSERT_EQ(run.ExitCode, 0) << run.Errors;
    EXPECT_EQ(run.Errors, "");
    std::vector<std::string> families;
    std::istringstream lines(run.Output);
    for (std::string line; std::getline(lines, line);) families.push_back(line);
    EXPECT_TRUE(std::ranges::is_sorted(families));
    // Equal lines are found only when they are neighbours, so this check relies on the sorted
    // order checked before it.
    EXPECT_EQ(std::ranges::adjacent_find(families), families.end()) << "each once";
    // Whole lines are counted, so "DejaVu Sans Mono" does not count as "DejaVu Sans".
    for (const std::string family : {"DejaVu Sans", "DejaVu Sans Mono", "Liberation Sans", "Liberation Serif"})
        EXPECT_EQ(std::ranges::count(families, family), 1) << family;
    EXPECT_EQ(std::ranges::count(families, "Arial"), 0) << "a substitute's family is not installed";
}

// The lit LEDs of a board of red LEDs with the pitch, '#' for lit, row after row.
std::vector<std::string> LitLeds(const Graphics::TBitmap& picture, int pitch)
{
    std::vector<std::string> rows;
    // One pixel near the middle of each LED stands for the whole of it: with a pitch of 6 the
    // samples are at 3, 9, 15 and so on, inside bodies that cover pixels 0 to 4, 6 to 10 and so
    // on.
    for (int y = pitch / 2; y < picture.GetHeight(); y += pitch) {
        std::string row;
        // Red is the low byte. A lit LED has 0xFF there and an unlit one 0x50, so 0x80 lies
        // between them.
        for (int x = pitch / 2; x < picture.GetWidth(); x += pitch)
            row += (picture.ScanLine(y)[x] & 0xFF) >= 0x80 ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

TEST(QuorventaOptions, ABitmapFontFileIsDrawnAtItsOwnPixelSize)
{
    const std::string bdf = std::string(QV_SOURCE_DIR) + "/tests/fonts/board-5x7.bdf";
    // Each character takes 6 of the 12 columns: the H fills columns 0 to 4, and the dot of the i
    // is in column 8.
    const std::vector<std::string> hi{
        "#...#...#...", "#...#.......", "#...#..##...", "#####...#...", "#...#...#...", "#...#...#...", "#...#..###..",
    };
    // The sizes lie below and far above what would suit a font of 7 rows, and both must give the
    // same LEDs, so --size has no effect on a bitmap font.
    for (const std::string size : {"8", "30"}) {
        const TScratchFolder folder;
        Graphics::TBitmap picture;
        ASSERT_TRUE(
            RenderPng(folder, {"--still", "--led-size", "5", "--font-file", bdf, "--size", size, "Hi"}, picture));
        // The pitch is the 5 pixels of the LED and a gap of 1.
        EXPECT_EQ(LitLeds(picture, 6), hi) << "--size " << size;
    }
}

TEST(QuorventaOptions, AnOutlineFontFileDrawsAsItsInstalledFamily)
{
    const TScratchFolder folder;
    Graphics::TBitmap fromFile;
    // RenderPng also demands an empty standard error, so neither way of naming the font may print
    // a note.
    ASSERT_TRUE(RenderPng(folder, {"--still", "--font-file", "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", "Hi"},
                          fromFile, "file.png"));
    Graphics::TBitmap installed;
    ASSERT_TRUE(RenderPng(folder, {"--still", "--font", "DejaVu Serif", "Hi"}, installed));
    EXPECT_EQ(PixelsOf(fromFile), PixelsOf(installed));
}

TEST(QuorventaOptions, BrightnessScalesTheLitAndTheUnlitColour)
{
    const TScratchFolder folder;
    Graphics::TBitmap picture;
    ASSERT_TRUE(RenderPng(folder, Args({"--led-color", "amber", "--brightness", "50"}, ColorBoard), picture));
    const std::set<std::uint32_t> colors = ColorsIn(picture);
    // Halves are rounded up: 0xFF gives 127.5 and so 0x80, and 0xBF gives 95.5 and so 0x60. The
    // unlit 0x50 and 0x3C halve evenly to 0x28 and 0x1E.
    EXPECT_TRUE(colors.contains(0x006080)) << "amber at half its brightness";
    EXPECT_TRUE(colors.contains(0x001E28)) << "unlit amber, 0x003C50, at half its brightness";
    EXPECT_FALSE(colors.contains(0x00BFFF)) << "amber itself";
}

TEST(QuorventaOptions, ThePicturesDefaultsAreRedLedsOnBlack)
{
    TScratchFolder folder;
    Graphics::TBitmap picture;
    ASSERT_TRUE(RenderPng(folder, ColorBoard, picture));
    const std::set<std::uint32_t> colors = ColorsIn(picture);
    EXPECT_TRUE(colors.contains(0x0000FF));
    // 0x50 is 5/16 of 0xFF, as Dimmed computes it.
    EXPECT_TRUE(colors.contains(0x000050));
    EXPECT_EQ(picture.ScanLine(0)[0], 0u);
}

// A 5 x 5 LED whose corners are transparent green, whose edge is white at half alpha and whose
// middle is opaque red: the corners show the board, with --transparent and without.
TEST(QuorventaOptions, APngLedIsBlendedOntoTheBoardColour)
{
    const std::string led = std::string(QV_GOLDEN_DIR) + "/tools/led-alpha-5x5.png";
    TScratchFolder folder;
    // The text is a single space, so no LED is lit and the --led-off picture is all that is drawn.
    // With both edges at 0 there is no gap, and the first LED covers pixels 0 to 4 in both
    // directions.
    const std::vector<std::string> board{
        "--still", "--dot-font",    "--led-off", led,         "--color", "navy", "--right-edge",
        "0",       "--bottom-edge", "0",         "--columns", "2",       " "};
    Graphics::TBitmap opaque;
    ASSERT_TRUE(RenderPng(folder, board, opaque, "opaque.png"));
    Graphics::TBitmap transparent;
    ASSERT_TRUE(RenderPng(folder, Args({"--transparent"}, board), transparent, "transparent.png"));
    EXPECT_EQ(PixelsOf(opaque), PixelsOf(transparent));
    // The green of the fully transparent corner must leave no trace in the navy.
    EXPECT_EQ(opaque.ScanLine(0)[0], 0x800000u) << "a corner";
    // Halfway from navy's blue 0x80 to 0xFF is 0xC0, and halfway from 0 to 0xFF is 0x80 for green
    // and red.
    EXPECT_EQ(opaque.ScanLine(0)[2], 0xC08080u) << "half-transparent white on navy";
    EXPECT_EQ(opaque.ScanLine(2)[2], 0x0000FFu) << "the opaque middle";
}

TEST(QuorventaOptions, ARenderIsTheSameWithoutATerminalAndInTerminalsOfAnySize)
{
    if (!HasTmux()) GTEST_SKIP() << "tmux is not installed";
    TScratchFolder folder;
    Graphics::TBitmap alone;
    ASSERT_TRUE(RenderPng(folder, {"--step", "3", "Hi"}, alone));
    EXPECT_EQ(alone.GetWidth(), 11 * 7) << "the text's 11 columns of the 6-pixel LEDs a 100-pixel board gets";
    // One terminal is small and the other large, so a render that took its size from the terminal
    // would differ from the one made without it in at least one of them.
    for (const auto& [columns, rows] : {std::pair{40, 10}, std::pair{200, 60}}) {
        const std::string file = folder.File("in-" + std::to_string(columns) + ".png");
        TTmuxPane pane(QuorventaCommandLine("render --step 3 --out " + file + " Hi"), columns, rows);
        // The picture is loaded only after the command has ended with status 0, since before that
        // the file may be absent or incomplete.
        ASSERT_TRUE(Eventually([&] { return pane.EndedWith("0"); })) << pane.Text();
        Graphics::TBitmap inTerminal;
        inTerminal.LoadFromFile(file);
        EXPECT_EQ(PixelsOf(inTerminal), PixelsOf(alone)) << columns << " x " << rows;
    }
}

// The picture a new user gets first: round LEDs of 6 pixels with a gap between them, on a board
// that shows the whole greeting, as the same board still and with those LEDs asked for shows it.
TEST(QuorventaOptions, TheDefaultPictureShowsTheWholeGreetingInRoundLedsWithGaps)
{
    TScratchFolder folder;
    Graphics::TBitmap plain;
    // No text is given, so the program's own greeting is drawn.
    ASSERT_TRUE(RenderPng(folder, {}, plain));
    Graphics::TBitmap measure;
    // Without gaps a column is exactly 3 pixels wide, so a third of the width is the number of
    // columns. A measured width of 30 would mean 10 columns, and 70 pixels at the default pitch of
    // 7.
    ASSERT_TRUE(RenderPng(folder, {"--still", "--led-size", "3", "--right-edge", "0", "--bottom-edge", "0"}, measure,
                          "measure.png"));
    constexpr int Pitch = 7;
    EXPECT_EQ(plain.GetWidth(), measure.GetWidth() / 3 * Pitch) << "every column of the greeting";
    EXPECT_EQ(plain.GetHeight(), measure.GetHeight() / 3 * Pitch);
    Graphics::TBitmap still;
    ASSERT_TRUE(RenderPng(folder, {"--still", "--led-size", "6"}, still, "still.png"));
    EXPECT_EQ(PixelsOf(plain), PixelsOf(still)) << "6-pixel LEDs, the text from the left edge";
    for (int y = 0; y < plain.GetHeight(); ++y) {
        // The LED covers pixels 0 to 5, so pixel 6 is its gap.
        EXPECT_EQ(plain.ScanLine(y)[Pitch - 1], 0u) << "the gap after the first column, row " << y;
        // Every seventh row is the top row of a line of LEDs, where a round body leaves its first
        // pixel to the board.
        if (y % Pitch == 0) {
            EXPECT_EQ(plain.ScanLine(y)[0], 0u) << "an LED's corner shows the board, row " << y;
        }
    }
}

TEST(QuorventaOptions, AStillRenderIsAsWideAsItsText)
{
    TScratchFolder folder;
    Graphics::TBitmap picture;
    ASSERT_TRUE(RenderPng(folder, {"--still", "--dot-font", "--led-size", "3", "1234"}, picture));
    // Four digits of 6 columns at a pitch of 4 are 96 pixels, and the 8 rows are 32.
    EXPECT_EQ(picture.GetWidth(), 4 * 6 * 4);
    EXPECT_EQ(picture.GetHeight(), 8 * 4);
}

TEST(QuorventaOptions, APngWithoutAStepShowsTheTextFromTheLeftEdgeAsAStillBoardDoes)
{
    TScratchFolder folder;
    // The six digits need 36 columns and the board has 14, so the text cannot fit and the choice
    // of position shows in the picture.
    const std::vector<std::string> board{"--dot-font", "--led-size", "9", "--columns", "14", "123456"};
    Graphics::TBitmap scrolling;
    ASSERT_TRUE(RenderPng(folder, board, scrolling, "scrolling.png"));
    Graphics::TBitmap still;
    ASSERT_TRUE(RenderPng(folder, Args({"--still"}, board), still, "still.png"));
    EXPECT_EQ(PixelsOf(scrolling), PixelsOf(still));
    Graphics::TBitmap first;
    ASSERT_TRUE(RenderPng(folder, Args({"--step", "0"}, board), first, "first.png"));
    // Red must be present here, or its absence at position 0 would prove nothing.
    EXPECT_TRUE(ColorsIn(scrolling).contains(0x0000FF));
    EXPECT_FALSE(ColorsIn(first).contains(0x0000FF)) << "position 0 is unlit LEDs on the board";
}

// The dot font's 8 rows of 3-pixel LEDs at a pitch of 4 are 32 pixels; a 43-pixel board has 5 rows
// above them and 6 below.
TEST(QuorventaOptions, ATallerBoardCentresTheTextRows)
{
    TScratchFolder folder;
    const std::vector<std::string> board{"--still", "--dot-font", "--led-size", "3", "--color", "navy", "12"};
    Graphics::TBitmap tight;
    ASSERT_TRUE(RenderPng(folder, board, tight, "tight.png"));
    // Both heights are asserted rather than expected, because the comparisons after them read rows
    // by number, up to row 42 of the taller board.
    ASSERT_EQ(tight.GetHeight(), 32);
    Graphics::TBitmap tall;
    ASSERT_TRUE(RenderPng(folder, Args({"--height", "43"}, board), tall, "tall.png"));
    ASSERT_EQ(tall.GetHeight(), 43);
    EXPECT_EQ(RowsOf(tall, 5, 32), PixelsOf(tight));
    // These are the first and last rows of the strip above the text, 0 to 4, and of the one below
    // it, 37 to 42.
    for (const int y : {0, 4, 37, 42})
        EXPECT_EQ(std::set<std::uint32_t>(tall.ScanLine(y), tall.ScanLine(y) + tall.GetWidth()),
                  std::set<std::uint32_t>{0x800000})
            << "row " << y;
}

TEST(QuorventaOptions, TheTextComesAsAnArgumentAFileOrStandardInputOnOneLine)
{
    TScratchFolder folder;
    const std::vector<std::string> board{"--still", "--dot-font", "--led-size", "3"};
    Graphics::TBitmap argument;
    ASSERT_TRUE(RenderPng(folder, Args(board, {"1 2  3"}), argument, "argument.png"));
    // The first line break becomes one space, the tab and the CR LF after the 2 become two, and
    // the final line break is dropped, which leaves "1 2  3". Runs of spaces are therefore kept.
    const std::string file = folder.Write("text.txt", "1\n2\t\r\n3\n");
    Graphics::TBitmap fromFile;
    ASSERT_TRUE(RenderPng(folder, Args(board, {"--text-file", file}), fromFile, "file.png"));
    EXPECT_EQ(PixelsOf(fromFile), PixelsOf(argument));
    // "-" stands in the place of the text, and the same file is connected as standard input.
    const TProgramRun run = RunQuorventa(Args({"render", "--out", folder.File("input.png")}, Args(board, {"-"})), file);
    ASSERT_EQ(run.ExitCode, 0) << run.Errors;
    Graphics::TBitmap fromInput;
    fromInput.LoadFromFile(folder.File("input.png"));
    EXPECT_EQ(PixelsOf(fromInput), PixelsOf(argument));
}

TEST(QuorventaOptions, ATickerOfTenThousandCharactersRendersInLittleMemory)
{
    TScratchFolder folder;
    std::string text;
    for (int i = 0; i < 1000; ++i) text += "Quorventa ";
    const std::string file = folder.Write("ticker.txt", text);
    // Step 30000 is far into the strip, so the render has to reach the text there without holding
    // too much of it in memory.
    const TProgramRun run = RunQuorventa(
        {"render", "--led-size", "4", "--text-file", file, "--step", "30000", "--out", folder.File("ticker.png")});
    ASSERT_EQ(run.ExitCode, 0) << run.Errors;
    Graphics::TBitmap picture;
    picture.LoadFromFile(folder.File("ticker.png"));
    EXPECT_EQ(picture.GetWidth(), 1920) << "a scrolling board as wide as its text, up to 1920 pixels";
    EXPECT_GT(ColorsIn(picture).size(), 2u) << "lit LEDs far along the ticker";
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // The limit is 200 MiB, and it covers the peak of the quorventa process, not of the test.
    EXPECT_LT(run.PeakMemoryBytes, 200u << 20) << "sanitizers hold memory of their own";
#endif
}

TEST(QuorventaOptions, ATextBeyondTheLargestStripSaysHowLongItMayBe)
{
    TScratchFolder folder;
    const std::string file = folder.Write("ticker.txt", std::string(200000, 'W'));
    const TProgramRun run =
        RunQuorventa({"render", "--led-size", "9", "--text-file", file, "--out", folder.File("ticker.png")});
    EXPECT_EQ(run.ExitCode, 2);
    // Only the fixed parts of the message are compared, since the lengths it names depend on the
    // font and the LED size.
    EXPECT_TRUE(run.Errors.starts_with("quorventa: --text-file: a text of 200000 characters makes a strip of "))
        << run.Errors;
    EXPECT_NE(run.Errors.find("; at these settings the text may have about "), std::string::npos) << run.Errors;
    // The first line break is also the last character, so the message is a single line.
    EXPECT_EQ(run.Errors.find('\n'), run.Errors.size() - 1) << run.Errors;
    // Only the input is left: a refused render leaves neither a picture nor a temporary file.
    EXPECT_TRUE(folder.Entries() == std::vector<std::string>{"ticker.txt"});
}

TEST(QuorventaOptions, OutDashWritesThePictureToStandardOutput)
{
    TScratchFolder folder;
    for (const std::string format : {"png", "gif"}) {
        const std::vector<std::string> board{"--dot-font", "--led-size", "3", "--columns", "6", "7"};
        const std::string file = folder.File("board." + format);
        ASSERT_EQ(RunQuorventa(Args({"render", "--out", file}, board)).ExitCode, 0);
        const TProgramRun run = RunQuorventa(Args({"render", "--out", "-", "--format", format}, board));
        ASSERT_EQ(run.ExitCode, 0) << run.Errors;
        // The bytes are compared, not the pixels, so two renders with the same options must also
        // produce identical files.
        EXPECT_EQ(run.Output, folder.Read("board." + format)) << format;
    }
    const TProgramRun png = RunQuorventa({"render", "--out", "-", "Hi"});
    // The hexadecimal escape ends before the P, which is not a hexadecimal digit.
    EXPECT_TRUE(png.Output.starts_with("\x89PNG")) << "PNG unless --format says otherwise";
}

TEST(QuorventaOptions, APictureIsNotWrittenIntoATerminal)
{
    if (!HasTmux()) GTEST_SKIP() << "tmux is not installed";
    // The pane makes standard output a terminal, which the pipes and files of the other tests do
    // not. Its 100 columns hold the message of about 85 characters on one row, where a narrower
    // pane would wrap it.
    TTmuxPane pane(QuorventaCommandLine("render --out - Hi"), 100, 10);
    ASSERT_TRUE(Eventually([&] { return pane.EndedWith("2"); })) << pane.Text();
    EXPECT_NE(pane.Text().find("quorventa: --out: standard output is a terminal; send the picture to a file or a pipe"),
              std::string::npos)
        << pane.Text();
}

}  // namespace QvTest
