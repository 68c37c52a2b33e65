// Text that changes while the board runs: the end of each pass, the next text, a text replaced in
// place, and the ticker whose passes follow each other.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "LedFixtures.hpp"

namespace {

using Graphics::TBitmap;
using Ledscroller::TLedScroller;
using QvTest::Picture;

// The longest wait in milliseconds for one message. It is used up only when no step comes, so its
// size does not slow a passing run.
constexpr Windows::DWORD Patience = 10000;

using QvTest::MakeDotBoard;

void StartScrolling(TLedScroller& scroller)
{
    // The interval is set before the worker is started, because the worker reads it at each wait
    // and could otherwise begin its first wait with the earlier value.
    scroller.ScrollTimer = 0;
    scroller.SetActive(true);
}

// On a control without a window every message is a scroll step.
void RunOneStep() { ASSERT_TRUE(Forms::Application->HandleMessage(Patience)) << "no scroll step came"; }

// Logs the callback and the steps into one list, so that a cycle event which is missing, doubled
// or out of order makes the lists differ. The 3 * 52 + 5 steps cover three wraps and the start of
// a fourth pass.
TEST(LedCycle, OnCycleRunsOnceAtEachWrapBeforePositionZeroIsDrawn)
{
    TLedScroller scroller(nullptr);
    MakeDotBoard(scroller, "12345");
    // A lead-in of 21 cells and 5 digits of 6 LED columns: 21 + 30 = 51, so a pass has the 52
    // positions 0..51.
    ASSERT_EQ(scroller.GetLastPosition(), 51);
    std::vector<std::string> events;
    scroller.OnCycle = [&](TLedScroller& sender) {
        EXPECT_EQ(&sender, &scroller);
        events.push_back("cycle, next position " + std::to_string(sender.GetPosition()));
    };
    StartScrolling(scroller);
    std::vector<std::string> expected;
    for (int step = 1; step <= 3 * 52 + 5; ++step) {
        RunOneStep();
        events.push_back("drew " + std::to_string((step - 1) % 52));
        expected.push_back("drew " + std::to_string((step - 1) % 52));
        // The callback runs inside the message, while the test logs "drew" only after the message
        // has returned. Step 52 therefore yields the cycle event first and "drew 51" second, which
        // is why the insertion goes before the last entry.
        if (step % 52 == 0) expected.insert(expected.end() - 1, "cycle, next position 0");
    }
    EXPECT_EQ(events, expected);
}

// A next text waits in a single slot: setting it again replaces what waits there, and the wrap
// moves it into Text and empties the slot.
TEST(LedCycle, NextTextTakesOverAtTheWrapAndTheLaterWins)
{
    TLedScroller scroller(nullptr);
    MakeDotBoard(scroller, "12345");
    std::vector<std::string> seenByOnCycle;
    scroller.OnCycle = [&](TLedScroller& sender) { seenByOnCycle.push_back(sender.GetText().str()); };
    StartScrolling(scroller);
    for (int step = 0; step < 10; ++step) RunOneStep();
    scroller.SetNextText("9");
    scroller.SetNextText("67");
    EXPECT_EQ(scroller.GetNextText().str(), "67");
    // Positions 10..51 are still the pass of the first text.
    for (int position = 10; position < 51; ++position) {
        RunOneStep();
        ASSERT_EQ(scroller.GetText().str(), "12345") << "mid-pass, after drawing " << position;
        ASSERT_EQ(scroller.GetPosition(), position + 1);
    }
    // This step draws position 51, the last of the old pass, and wraps. The exchange happens in
    // the same step, so the new text begins at position 0 without a further message.
    RunOneStep();
    EXPECT_EQ(scroller.GetText().str(), "67");
    EXPECT_TRUE(scroller.GetNextText().IsEmpty());
    EXPECT_EQ(scroller.GetPosition(), 0);
    // The new text's cycle: 12 LED columns from x = 105 end at 165, 33 cells.
    EXPECT_EQ(scroller.GetLastPosition(), 33);
    // One entry, and already the new text: the exchange comes before OnCycle, so a handler that
    // reads the text sees what the coming pass will show.
    EXPECT_EQ(seenByOnCycle, std::vector<std::string>{"67"});
}

// Without a running scroll there is no wrap to wait for, so the text must not stay in the waiting
// slot. Both ways of not scrolling are tried: Scrolled off, and Scrolled on with the worker never
// started.
TEST(LedCycle, NextTextOnABoardThatDoesNotScrollAppliesAtOnce)
{
    TLedScroller still(nullptr);
    MakeDotBoard(still, "12345");
    still.SetScrolled(false);
    still.SetNextText("42");
    EXPECT_EQ(still.GetText().str(), "42");
    EXPECT_TRUE(still.GetNextText().IsEmpty());

    TLedScroller paused(nullptr);
    MakeDotBoard(paused, "12345");
    paused.SetPosition(7);
    paused.SetNextText("42");
    EXPECT_EQ(paused.GetText().str(), "42");
    EXPECT_EQ(paused.GetPosition(), 0) << "applied as SetText applies a text";
}

// The length is checked when the text is handed over, not at the wrap, so the caller gets the
// exception and the text that was waiting stays. No message is handled here, so no wrap can empty
// the slot in between.
TEST(LedCycle, ANextTextThatCannotBeMadeIsRefusedWhileScrolling)
{
    TLedScroller scroller(nullptr);
    MakeDotBoard(scroller, "12345");
    StartScrolling(scroller);
    scroller.SetNextText("67");
    EXPECT_THROW(scroller.SetNextText(std::string(400000, '1').c_str()), Sysutils::EOutOfResources);
    EXPECT_EQ(scroller.GetNextText().str(), "67");
    scroller.SetNextText("");
    EXPECT_TRUE(scroller.GetNextText().IsEmpty()) << "empty withdraws the waiting text";
}

// SetText restarts at position 0, while ReplaceText leaves the position alone, even where the new
// text's cycle is shorter than that position.
TEST(LedCycle, ReplaceTextKeepsThePosition)
{
    TLedScroller scroller(nullptr);
    MakeDotBoard(scroller, "12:00:00");
    scroller.SetPosition(20);
    scroller.ReplaceText("12:00:01");
    EXPECT_EQ(scroller.GetText().str(), "12:00:01");
    EXPECT_EQ(scroller.GetPosition(), 20);
    // The cycle of "1" ends at 27: the next step from 40 wraps, as after any shortening rebuild.
    scroller.SetPosition(40);
    scroller.ReplaceText("1");
    // Position 40 lies past the new last position, 21 + 6 = 27. SetPosition would refuse such a
    // value, but a rebuild may leave it standing until the next step.
    EXPECT_EQ(scroller.GetPosition(), 40);
    int cycles = 0;
    scroller.OnCycle = [&](TLedScroller&) { ++cycles; };
    StartScrolling(scroller);
    RunOneStep();
    EXPECT_EQ(scroller.GetPosition(), 0);
    // Leaving a position beyond the end counts as a wrap like any other, so OnCycle runs for it
    // once.
    EXPECT_EQ(cycles, 1);
}

// The tried values are the first one below the range and the smallest int. The exception's text
// must contain the refused value.
TEST(LedCycle, RepeatGapBelowMinusOneIsRefusedAndChangesNothing)
{
    TLedScroller scroller(nullptr);
    MakeDotBoard(scroller, "12345");
    scroller.SetRepeatGap(3);
    for (const int gap : {-2, std::numeric_limits<int>::min()})
        EXPECT_THAT([&] { scroller.SetRepeatGap(gap); },
                    testing::ThrowsMessage<Sysutils::ERangeError>(testing::HasSubstr(std::to_string(gap))));
    EXPECT_EQ(scroller.GetRepeatGap(), 3);
    // With a gap of 0 or more there is no lead-in: the cycle is the 30 text columns plus 3 gap
    // columns, positions 0..32.
    EXPECT_EQ(scroller.GetLastPosition(), 30 + 3 - 1);
}

TEST(LedCycle, AnUnscrolledBoardIgnoresTheGapAndMinusOneIsTheSinglePass)
{
    TLedScroller scroller(nullptr);
    MakeDotBoard(scroller, "1234567890123456789012345");
    EXPECT_EQ(scroller.GetRepeatGap(), -1);
    const int singlePass = scroller.GetLastPosition();
    scroller.SetScrolled(false);
    const int unscrolled = scroller.GetLastPosition();
    // The gap is accepted and kept while the board is unscrolled, but takes effect only once
    // Scrolled is on again: 25 digits make 150 columns, and with the gap of 4 the last position is
    // 153.
    scroller.SetRepeatGap(4);
    EXPECT_EQ(scroller.GetLastPosition(), unscrolled);
    scroller.SetScrolled(true);
    EXPECT_EQ(scroller.GetLastPosition(), 150 + 4 - 1);
    scroller.SetRepeatGap(-1);
    EXPECT_EQ(scroller.GetLastPosition(), singlePass);
}

// ---------------------------------------------------------------------------------------------
// The ticker: every window of a whole cycle, photographed

constexpr std::uint32_t Lit = 0x0000FFFF;

// One ticker to photograph. Name serves as the test's name and must also begin with "Short"
// exactly when the text has fewer LED columns than the board, which the test checks.
struct TTickerCase {
    const char* Name;
    bool UseFont;
    const char* Text;
    int Gap;
    // Lit LEDs wider and taller than their pitch, which reach into the next cells.
    bool Overlapping;
};

// The window at each position, as a paint draws it; rows of pixels.
using TWindow = std::vector<std::vector<std::uint32_t>>;

// Paints at once by sending WM_PAINT itself, so no message loop is needed and the pixels read back
// belong to the given position. The position must lie within the cycle, or SetPosition throws.
TWindow WindowAt(TLedScroller& scroller, int position)
{
    scroller.SetPosition(position);
    scroller.Perform(Messages::WM_PAINT);
    TWindow window(static_cast<std::size_t>(scroller.GetHeight()));
    for (int y = 0; y < scroller.GetHeight(); ++y)
        for (int x = 0; x < scroller.GetWidth(); ++x)
            window[static_cast<std::size_t>(y)].push_back(
                static_cast<std::uint32_t>(scroller.GetCanvas()->GetPixel(x, y)));
    return window;
}

// What the next window must show of this one: all of it but the first LED column, moved left.
bool MovedOneColumn(const TWindow& from, const TWindow& to, int cellWidth)
{
    // The last cellWidth pixels of the later window are new and have nothing to be compared with.
    // On a board 121 pixels wide with a pitch of 3, the first 118 pixels of each row are checked.
    for (std::size_t y = 0; y < from.size(); ++y)
        if (!std::equal(from[y].begin() + cellWidth, from[y].end(), to[y].begin())) return false;
    return true;
}

bool ShowsALitLed(const TWindow& window)
{
    for (const auto& row : window)
        if (std::find(row.begin(), row.end(), Lit) != row.end()) return true;
    return false;
}

// 2 x 2 LEDs at a pitch of 3, or 4 x 4 lit ones at a pitch of 2; 40 LED columns and a bit.
void MakeTicker(QvTest::TScrollerOnForm& board, const TTickerCase& ticker)
{
    TLedScroller& scroller = board.Scroller();
    scroller.UseFont = ticker.UseFont;
    auto off = Picture({"bb", "bb"});
    auto on = ticker.Overlapping ? Picture({"yyyy", "yyyy", "yyyy", "yyyy"}) : Picture({"yy", "yy"});
    scroller.SetImageLedOff(off.get());
    scroller.SetImageLedOn(on.get());
    // The pitch is the unlit picture's size plus the edge. With edges of 0 it is 2, so a lit
    // picture of 4 x 4 covers its own cell and reaches into the neighbours to the right and below.
    if (ticker.Overlapping) {
        scroller.SetRightEdge(0);
        scroller.SetBottomEdge(0);
    }
    const int pitch = ticker.Overlapping ? 2 : 3;
    board.Form().SetBounds(0, 0, 200, 200);
    // The extra pixel makes the width no multiple of the pitch, so the last cell is cut: 121
    // pixels are 40 cells of 3 and one pixel more.
    scroller.SetBounds(0, 0, 40 * pitch + 1, (ticker.UseFont ? 20 : Ledscroller::DotFontRows) * pitch);
    scroller.SetScrolled(true);
    scroller.SetRepeatGap(ticker.Gap);
    scroller.SetText(ticker.Text);
}

class LedTicker : public testing::TestWithParam<TTickerCase> {};

// Positions are set directly here instead of being reached by steps; that the steps visit the same
// positions in order is left to LedTickerSteps.
TEST_P(LedTicker, EveryStepOfTheCycleTheWrapIncludedMovesOneColumnAndNoWindowIsBlank)
{
    const TTickerCase& ticker = GetParam();
    QvTest::TScrollerOnForm board;
    MakeTicker(board, ticker);
    TLedScroller& scroller = board.Scroller();
    const int cellWidth = scroller.GetCellWidth();
    const int last = scroller.GetLastPosition();
    const int boardColumns = scroller.GetWidth() / cellWidth;
    // The cycle is text plus gap, so the text's columns follow by subtraction. In font mode this
    // is the way to learn them, as glyph widths depend on the font.
    const int messageColumns = last + 1 - ticker.Gap;
    ASSERT_GT(messageColumns, 0);
    if (!ticker.UseFont) {
        EXPECT_EQ(messageColumns, 6 * static_cast<int>(std::string(ticker.Text).size()));
    }
    EXPECT_EQ(std::string(ticker.Name).find("Short") == 0, messageColumns < boardColumns) << messageColumns;
    // Bounds the strip's memory: a short text must not be repeated more often than one cycle and
    // one board need. For "12" without a gap at a pitch of 3, the bound is (12 + 2) * 3 + 121 =
    // 163 pixels.
    EXPECT_LE(scroller.GetScrollBitmap()->GetWidth(), (last + 1 + 2) * cellWidth + scroller.GetWidth())
        << "one cycle and a board";
    const TWindow first = WindowAt(scroller, 0);
    TWindow previous = first;
    for (int position = 0; position <= last; ++position) {
        const TWindow window = position == 0 ? first : WindowAt(scroller, position);
        ASSERT_TRUE(ShowsALitLed(window)) << "blank at " << position;
        if (position > 0) {
            ASSERT_TRUE(MovedOneColumn(previous, window, cellWidth)) << "from " << position - 1;
        }
        previous = window;
    }
    // The loop compares neighbours only up to the last position. This closes the ring: the window
    // at position 0 must follow the last one as smoothly as any other, or the ticker would jump at
    // each wrap.
    EXPECT_TRUE(MovedOneColumn(previous, first, cellWidth)) << "the wrap";
}

// Short and long texts meet gaps of 0, 1 and 7 in both glyph modes. Each gap is far below the
// board's 40 columns, so a gap alone can never fill the window.
INSTANTIATE_TEST_SUITE_P(GapsBoardsAndGlyphs, LedTicker,
                         testing::Values(TTickerCase{"ShortDotGap0", false, "12", 0, false},
                                         TTickerCase{"ShortDotGap1", false, "12", 1, false},
                                         TTickerCase{"ShortDotGap7", false, "123", 7, false},
                                         TTickerCase{"LongDotGap0", false, "1234567890", 0, false},
                                         TTickerCase{"LongDotGap1", false, "1234567890", 1, false},
                                         TTickerCase{"LongDotGap7", false, "1234567890", 7, false},
                                         TTickerCase{"ShortDotOverlapping", false, "12", 0, true},
                                         TTickerCase{"LongDotOverlapping", false, "1234567890", 7, true},
                                         TTickerCase{"ShortFontGap0", true, "Hi", 0, false},
                                         TTickerCase{"ShortFontGap1", true, "Hi", 1, false},
                                         TTickerCase{"ShortFontGap7", true, "Hi", 7, false},
                                         TTickerCase{"LongFontGap0", true, "Ticker of the day", 0, false},
                                         TTickerCase{"LongFontGap1", true, "Ticker of the day", 1, false},
                                         TTickerCase{"LongFontGap7", true, "Ticker of the day", 7, false},
                                         TTickerCase{"ShortFontOverlapping", true, "Hi", 1, true},
                                         TTickerCase{"LongFontOverlapping", true, "Ticker of the day", 7, true}),
                         [](const testing::TestParamInfo<TTickerCase>& param) {
                             // GoogleTest accepts only letters, digits and underscores here and
                             // needs each name to be unique.
                             return std::string(param.param.Name);
                         });

TEST(LedTickerSteps, TheStepsRunThroughTheTickersCycle)
{
    TLedScroller scroller(nullptr);
    MakeDotBoard(scroller, "12");
    scroller.SetRepeatGap(2);
    ASSERT_EQ(scroller.GetLastPosition(), 13);
    int cycles = 0;
    scroller.OnCycle = [&](TLedScroller&) { ++cycles; };
    StartScrolling(scroller);
    // 12 text columns and 2 gap columns make 14 positions, so steps 14, 28 and 42 return to 0 and
    // each of them calls OnCycle.
    for (int step = 1; step <= 3 * 14; ++step) {
        RunOneStep();
        ASSERT_EQ(scroller.GetPosition(), step % 14);
    }
    EXPECT_EQ(cycles, 3);
}

}  // namespace
