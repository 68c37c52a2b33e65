// quorventa play in a real terminal: tmux runs it in a detached pane, the pane's contents show the
// board, and after q, a stop signal or its passes the pane is back on its normal screen with the
// cursor shown.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Programs.hpp"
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

TEST_F(QuorventaPlayer, ATickerOfTenThousandCharactersPlays)
{
    const TScratchFolder folder;
    const std::string text = folder.Write("ticker.txt", std::string(10000, 'W'));
    TTmuxPane pane(Player("--led-size 4 --interval 10 --text-file " + text), 80, 24);
    ExpectPlaying(pane);
    pane.SendKeys("q");
    ExpectRestoredAfterExit(pane, "0");
}

}  // namespace QvTest
