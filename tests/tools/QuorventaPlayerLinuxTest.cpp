// quorventa play in a real terminal: tmux runs it in a detached pane, the pane's contents show the
// board, and after q, a stop signal or its passes the pane is back on its normal screen with the
// cursor shown.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <quorventa/Graphics.hpp>

#include "MqttBroker.hpp"
#include "Programs.hpp"
#include "QuorventaCommand.hpp"
#include "TmuxPane.hpp"
#include "Waiting.hpp"

namespace QvTest {

namespace {

// A pixel of the built-in lit LED's body as a 24-bit colour in either half of a cell: full red,
// which nothing else on the board has.
constexpr const char* LitLed = "2;255;";
constexpr const char* UpperHalfBlock = "\xE2\x96\x80";
// Every cell of the board shows one of these: the upper or lower half block, or the full block
// where both its pixels are alike.
const std::vector<std::string> BoardGlyphs{UpperHalfBlock, "\xE2\x96\x84", "\xE2\x96\x88"};

std::size_t BoardGlyphsIn(const std::string& text)
{
    std::size_t count = 0;
    for (const std::string& glyph : BoardGlyphs)
        for (std::size_t at = text.find(glyph); at != std::string::npos; at = text.find(glyph, at + 1)) ++count;
    return count;
}
constexpr const char* Hint = "q quits, space pauses, + and - change the speed";
// A board of an LED a cell: each a round dot in 24-bit colour, red, or red at 5/16 of its
// brightness where unlit.
constexpr const char* Dot = "\xE2\x97\x8F";
constexpr std::uint32_t Lit = 0x0000FF;
constexpr std::uint32_t Unlit = 0x000050;
constexpr std::uint32_t NoDot = 0xFF000000;
const std::string DigitBoard = "--dot-font --led-size 3 --interval 10 ";

std::string Player(const std::string& arguments) { return QuorventaCommandLine("play " + arguments); }

void ExpectPlaying(const TTmuxPane& pane)
{
    ASSERT_TRUE(Eventually([&] { return pane.Contents().find(LitLed) != std::string::npos; })) << pane.Contents();
    EXPECT_NE(pane.Contents().find(UpperHalfBlock), std::string::npos);
    EXPECT_EQ(pane.Format("#{alternate_on} #{cursor_flag}"), "1 0");
}

void ExpectRestoredAfterExit(const TTmuxPane& pane, const std::string& status)
{
    ASSERT_TRUE(Eventually([&] { return pane.EndedWith(status); })) << pane.Text();
    EXPECT_EQ(pane.Format("#{alternate_on} #{cursor_flag}"), "0 1");
    EXPECT_EQ(BoardGlyphsIn(pane.Contents()), 0u);
}

// How many cells of each row of the pane show the board.
std::vector<std::size_t> BoardCellsPerRow(const TTmuxPane& pane)
{
    std::vector<std::size_t> cells;
    std::istringstream rows(pane.Text());
    for (std::string row; std::getline(rows, row);) cells.push_back(BoardGlyphsIn(row));
    return cells;
}

// The board's rows are whole rows of the terminal, and nothing else is on the screen.
bool ShowsBoardRowsOfWidth(const TTmuxPane& pane, std::size_t width)
{
    const std::vector<std::size_t> cells = BoardCellsPerRow(pane);
    const bool whole =
        std::all_of(cells.begin(), cells.end(), [&](std::size_t count) { return count == 0 || count == width; });
    return whole && std::count(cells.begin(), cells.end(), width) > 0;
}

}  // namespace

class QuorventaPlayer : public testing::Test {
protected:
    void SetUp() override
    {
        if (!HasTmux()) GTEST_SKIP() << "tmux is not installed";
    }
};

TEST_F(QuorventaPlayer, ShowsTheMarqueeAndRestoresTheTerminalAfterQ)
{
    TTmuxPane pane(Player(DigitBoard + "12"), 60, 20);
    ExpectPlaying(pane);
    pane.SendKeys("q");
    ExpectRestoredAfterExit(pane, "0");
}

TEST_F(QuorventaPlayer, CtrlCQuitsWithTheStatusOfAnInterrupt)
{
    TTmuxPane pane(Player(DigitBoard + "12"), 60, 20);
    ExpectPlaying(pane);
    pane.SendKeys("C-c");
    ExpectRestoredAfterExit(pane, std::to_string(128 + SIGINT));
}

TEST_F(QuorventaPlayer, ATerminationSignalRestoresTheTerminalToo)
{
    TTmuxPane pane(Player(DigitBoard + "12"), 60, 20);
    ExpectPlaying(pane);
    const pid_t player = pane.CommandPid();
    ASSERT_GT(player, 0);
    ASSERT_EQ(::kill(player, SIGTERM), 0);
    ExpectRestoredAfterExit(pane, std::to_string(128 + SIGTERM));
}

TEST_F(QuorventaPlayer, AHintOnTheLastRowNamesTheKeysAndGoesAfterTwoSeconds)
{
    const auto start = std::chrono::steady_clock::now();
    TTmuxPane pane(Player(DigitBoard + "12"), 60, 20);
    ExpectPlaying(pane);
    const std::string text = pane.Text();
    ASSERT_NE(text.find(Hint), std::string::npos) << text;
    EXPECT_EQ(text.rfind('\n', text.find(Hint)), text.rfind('\n', text.size() - 2)) << "on the last row:\n" << text;
    ASSERT_TRUE(Eventually([&] { return pane.Text().find(Hint) == std::string::npos; })) << pane.Text();
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
    ExpectPlaying(pane);
}

TEST_F(QuorventaPlayer, SpacePausesAndResumesTheMarquee)
{
    TTmuxPane pane(Player(DigitBoard + "1234567890"), 60, 20);
    ExpectPlaying(pane);
    pane.SendKeys("Space");
    std::string paused;
    // Once the pause has taken, the screen stays as it is.
    ASSERT_TRUE(Eventually([&] {
        const std::string before = pane.Contents();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        paused = pane.Contents();
        return paused == before;
    }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(pane.Contents(), paused);
    pane.SendKeys("Space");
    EXPECT_TRUE(Eventually([&] { return pane.Contents() != paused; }));
}

TEST_F(QuorventaPlayer, AResizeRebuildsTheBoardForTheNewSize)
{
    TTmuxPane pane(Player(DigitBoard + "12"), 60, 20);
    ExpectPlaying(pane);
    ASSERT_TRUE(Eventually([&] { return ShowsBoardRowsOfWidth(pane, 60); })) << pane.Text();
    pane.Resize(90, 24);
    ASSERT_TRUE(Eventually([&] { return pane.Format("#{pane_width}") == "90"; }));
    EXPECT_TRUE(Eventually([&] { return ShowsBoardRowsOfWidth(pane, 90); })) << pane.Text();
    ExpectPlaying(pane);
    pane.Resize(40, 12);
    EXPECT_TRUE(Eventually([&] { return ShowsBoardRowsOfWidth(pane, 40); })) << pane.Text();
    pane.SendKeys("q");
    ExpectRestoredAfterExit(pane, "0");
}

TEST_F(QuorventaPlayer, CyclesEndThePlayerAfterThatManyPasses)
{
    TTmuxPane pane(Player(DigitBoard + "--interval 1 --columns 6 --cycles 3 7"), 60, 20);
    ExpectRestoredAfterExit(pane, "0");
}

TEST_F(QuorventaPlayer, TextFromStandardInputLeavesTheKeysToTheTerminal)
{
    TTmuxPane pane("printf \"12\\n\" | " + Player(DigitBoard + "-"), 60, 20);
    ExpectPlaying(pane);
    pane.SendKeys("q");
    ExpectRestoredAfterExit(pane, "0");
}

// The cells of a pane's contents as rows: for each cell, a dot's colour as 0x00BBGGRR, or NoDot for
// any other cell. The contents hold SGR sequences for the colours, which set the dots' one.
std::vector<std::vector<std::uint32_t>> DotColors(const std::string& contents)
{
    std::vector<std::vector<std::uint32_t>> rows(1);
    std::uint32_t color = NoDot;
    for (std::size_t at = 0; at < contents.size();) {
        if (contents.compare(at, 2, "\x1b[") == 0) {
            const std::size_t end = contents.find('m', at);
            std::vector<std::uint32_t> codes;
            std::istringstream parameters(contents.substr(at + 2, end - at - 2));
            for (std::string code; std::getline(parameters, code, ';');)
                codes.push_back(static_cast<std::uint32_t>(std::atoi(code.c_str())));
            for (std::size_t k = 0; k < codes.size(); ++k) {
                if (codes[k] == 0 || codes[k] == 39) color = NoDot;
                if (codes[k] == 38 && k + 4 < codes.size())
                    color = codes[k + 2] | codes[k + 3] << 8 | codes[k + 4] << 16;
                if ((codes[k] == 38 || codes[k] == 48) && k + 4 < codes.size()) k += 4;
            }
            at = end + 1;
        } else if (contents[at] == '\n') {
            rows.emplace_back();
            ++at;
        } else {
            rows.back().push_back(contents.compare(at, 3, Dot) == 0 ? color : NoDot);
            ++at;
            while (at < contents.size() && (static_cast<unsigned char>(contents[at]) & 0xC0) == 0x80) ++at;
        }
    }
    return rows;
}

// The pane's board, from its first row with an unlit dot, shows the render's LEDs one a cell: lit
// where the render's 3-pixel LED is, unlit elsewhere.
testing::AssertionResult DotsAsRendered(const std::string& contents, Graphics::TBitmap& expected)
{
    const std::vector<std::vector<std::uint32_t>> cells = DotColors(contents);
    const auto top = std::ranges::find_if(
        cells, [](const std::vector<std::uint32_t>& row) { return std::ranges::count(row, Unlit) > 0; });
    const int ledRows = expected.GetHeight() / 3;
    const std::size_t ledColumns = static_cast<std::size_t>(expected.GetWidth() / 3);
    if (top == cells.end() || cells.end() - top < ledRows)
        return testing::AssertionFailure() << "no board of " << ledRows << " rows in\n" << contents;
    for (int row = 0; row < ledRows; ++row) {
        const std::vector<std::uint32_t>& cellRow = top[row];
        if (cellRow.size() != ledColumns)
            return testing::AssertionFailure() << "row " << row << " has " << cellRow.size() << " cells";
        for (std::size_t column = 0; column < ledColumns; ++column) {
            const bool lit = (expected.ScanLine(3 * row + 1)[3 * column + 1] & 0xFF) >= 0x80;
            if (cellRow[column] != (lit ? Lit : Unlit))
                return testing::AssertionFailure()
                       << "row " << row << ", column " << column << " is " << std::hex << cellRow[column] << "\n"
                       << contents;
        }
    }
    return testing::AssertionSuccess();
}

// The pane as a picture, 8 x 16 pixels to a cell as a terminal's font makes them, each dot a disc
// of its colour on black, for the README.
void SaveScreenshot(const std::vector<std::vector<std::uint32_t>>& cells, const std::string& name)
{
    constexpr int CellWidth = 8;
    constexpr int CellHeight = 16;
    Graphics::TBitmap shot;
    shot.SetSize(80 * CellWidth, 24 * CellHeight);
    shot.GetCanvas()->GetBrush()->SetColor(Graphics::clBlack);
    shot.GetCanvas()->FillRect({0, 0, shot.GetWidth(), shot.GetHeight()});
    for (std::size_t row = 0; row < std::min<std::size_t>(cells.size(), 24); ++row)
        for (std::size_t column = 0; column < std::min<std::size_t>(cells[row].size(), 80); ++column) {
            const std::uint32_t color = cells[row][column];
            if (color == NoDot) continue;
            // A disc of diameter 7 in the cell's middle, its centre between pixels.
            for (int y = 0; y < CellWidth - 1; ++y)
                for (int x = 0; x < CellWidth - 1; ++x)
                    if ((2 * x - 6) * (2 * x - 6) + (2 * y - 6) * (2 * y - 6) <= 49)
                        shot.ScanLine(static_cast<int>(row) * CellHeight + (CellHeight - CellWidth) / 2 +
                                      y)[static_cast<int>(column) * CellWidth + x] = color;
        }
    std::filesystem::create_directories(QV_OUTPUT_DIR);
    shot.SaveToFile(std::string(QV_OUTPUT_DIR) + "/" + name);
}

// A new user's first board: the default 8-point greeting, an LED a cell, each a round dot in the
// lit or the unlit colour on the board's black; an 80-column terminal shows its first 12
// characters and more, lit as render lights them.
TEST_F(QuorventaPlayer, ShowsTheDefaultTextOneRoundLedACellTwelveCharactersAtOnce)
{
    const TScratchFolder folder;
    const std::string still = folder.File("still.png");
    const std::vector<std::string> pixelLeds{"--led-size", "3", "--right-edge", "0", "--bottom-edge", "0"};
    ASSERT_EQ(RunQuorventa(Args({"render", "--still", "--columns", "80", "--out", still}, pixelLeds)).ExitCode, 0);
    const std::string twelve = folder.File("twelve.png");
    ASSERT_EQ(RunQuorventa(Args({"render", "--still", "--out", twelve}, Args(pixelLeds, {"Quorventa: y"}))).ExitCode,
              0);
    Graphics::TBitmap expected;
    expected.LoadFromFile(still);
    Graphics::TBitmap first;
    first.LoadFromFile(twelve);
    ASSERT_LE(first.GetWidth() / 3, 80) << "the first 12 characters fit the terminal's columns";

    TTmuxPane pane(Player("--still"), 80, 24);
    ASSERT_TRUE(Eventually([&] { return pane.Contents().find(Dot) != std::string::npos; })) << pane.Contents();
    EXPECT_TRUE(DotsAsRendered(pane.Contents(), expected));
    SaveScreenshot(DotColors(pane.Contents()), "play.png");
    pane.SendKeys("q");
    ExpectRestoredAfterExit(pane, "0");
}

TEST_F(QuorventaPlayer, ATickerOfTenThousandCharactersPlays)
{
    const TScratchFolder folder;
    const std::string text = folder.Write("ticker.txt", std::string(10000, 'W'));
    TTmuxPane pane(Player("--led-size 4 --interval 10 --text-file " + text), 80, 24);
    ExpectPlaying(pane);
    pane.SendKeys("q");
    ExpectRestoredAfterExit(pane, "0");
}

// The board's text through HTTP: a PUT is shown as render draws it, and GET gives it back.
TEST_F(QuorventaPlayer, APutTextIsShownAsRenderDrawsItAndGetTextAnswersIt)
{
    const TScratchFolder folder;
    const std::string place = "127.0.0.1:" + std::to_string(FreeLoopbackPort());
    const std::string url = "http://" + place + "/text";
    const auto curl = [&](const std::vector<std::string>& request) {
        return RunProgram("/usr/bin/curl", Args({"-s", "-w", "\n%{http_code}"}, Args(request, {url}))).Output;
    };
    const std::string board = "--still --dot-font --listen " + place + " ";
    TTmuxPane pane(Player(board + "12"), 80, 24);
    ASSERT_TRUE(Eventually([&] { return curl({}) == "12\n200"; })) << pane.Text();

    EXPECT_EQ(curl({"-X", "PUT", "-H", "Content-Type: text/plain", "--data-binary", "@" + folder.Write("body", "345")}),
              "\n204");
    const std::string still = folder.File("still.png");
    ASSERT_EQ(RunQuorventa({"render", "--still", "--dot-font", "--columns", "80", "--led-size", "3", "--right-edge",
                            "0", "--bottom-edge", "0", "--out", still, "345"})
                  .ExitCode,
              0);
    Graphics::TBitmap expected;
    expected.LoadFromFile(still);
    EXPECT_TRUE(Eventually([&] { return static_cast<bool>(DotsAsRendered(pane.Contents(), expected)); }));
    EXPECT_TRUE(DotsAsRendered(pane.Contents(), expected));
    EXPECT_EQ(curl({}), "345\n200");
    pane.SendKeys("q");
    ExpectRestoredAfterExit(pane, "0");
}

}  // namespace QvTest
