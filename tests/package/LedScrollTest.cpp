// Painting, sizing and the scroll worker: which window reaches the control, and when.
#include <chrono>
#include <limits>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "LedFixtures.hpp"
#include "ReportedErrors.hpp"
#include "Waiting.hpp"

namespace {

using Graphics::TBitmap;
using Ledscroller::TLedScroller;
using QvTest::Art;
using QvTest::Picture;
using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// In milliseconds, both for HandleMessage and for the deadlines computed below. It bounds a
// failing run; a passing one goes on as soon as the awaited message is there.
constexpr Windows::DWORD Patience = 10000;

using QvTest::MakeDotBoard;

// Runs the next queued message; on a control without a window every message is a scroll step.
void RunOneStep() { ASSERT_TRUE(Forms::Application->HandleMessage(Patience)) << "no scroll step came"; }

// Records the position once per message. A failed assertion in RunOneStep leaves only that
// function, so a missing step still adds an entry, and the comparison shows where the sequence
// stood still.
std::vector<int> StepsAfterEachMessage(TLedScroller& scroller, int count)
{
    std::vector<int> steps;
    for (int i = 0; i < count; ++i) {
        RunOneStep();
        steps.push_back(scroller.GetPosition());
    }
    return steps;
}

// The positions drawn in turn are 0..limit; the position names the next one after each step.
std::vector<int> ExpectedSteps(int limit, int count)
{
    // Each entry is the position after a step, not the one drawn. A limit of 1 gives 1, 0, 1, 0, 1
    // for five steps, and a limit of 0 gives only zeros.
    std::vector<int> steps;
    for (int position = 0; static_cast<int>(steps.size()) < count; position = position >= limit ? 0 : position + 1)
        steps.push_back(position >= limit ? 0 : position + 1);
    return steps;
}

TEST(LedScroll, StepsRunThroughEveryPositionAndWrap)
{
    // A 350-pixel strip over a 100-pixel control with a pitch of 5: the message's 30 LED columns
    // run from x = 105 to 255, and the window at position 51 is the first that starts past them.
    TLedScroller scroller(nullptr);
    MakeDotBoard(scroller, "12345");
    ASSERT_EQ(scroller.GetScrollBitmap()->GetWidth(), 350);
    ASSERT_EQ(scroller.GetLastPosition(), 51);
    scroller.ScrollTimer = 0;
    scroller.SetActive(true);
    // 105 steps are two whole passes of 52 and one step more, so the wrap is seen twice and the
    // restart after it as well.
    EXPECT_EQ(StepsAfterEachMessage(scroller, 105), ExpectedSteps(51, 105));
}

TEST(LedScroll, LimitOfOneAlternates)
{
    // A 3-pixel control under a pitch of 5 has a lead-in of one cell: position 1 starts past it.
    TLedScroller scroller(nullptr);
    // The width comes before the board is set up: on a control without a window, a new size alone
    // does not rebuild the strip, so the text set afterwards has to find the width in place.
    scroller.SetWidth(3);
    MakeDotBoard(scroller, "");
    ASSERT_EQ(scroller.GetLastPosition(), 1);
    scroller.ScrollTimer = 0;
    scroller.SetActive(true);
    EXPECT_EQ(StepsAfterEachMessage(scroller, 5), ExpectedSteps(1, 5));
}

// With Scrolled off there is no lead-in and the empty text gives an empty strip. Steps still
// arrive, and each one wraps from 0 to 0.
TEST(LedScroll, StripNoWiderThanTheControlStaysAtZero)
{
    TLedScroller scroller(nullptr);
    MakeDotBoard(scroller, "");
    scroller.ScrollTimer = 0;
    scroller.SetActive(true);
    scroller.SetScrolled(false);  // keeps the worker running over an empty strip
    EXPECT_EQ(scroller.GetLastPosition(), 0) << "no negative last position when the strip is narrower";
    EXPECT_EQ(StepsAfterEachMessage(scroller, 3), ExpectedSteps(0, 3));
}

// At an interval of 0 a step may already be queued when the text changes. It then draws position 0
// of the new text, so the position is 1 after one message whether that step was posted before or
// after the change.
TEST(LedScroll, SetTextDuringScrollingRestartsFromPositionZero)
{
    TLedScroller scroller(nullptr);
    MakeDotBoard(scroller, "12345");
    scroller.ScrollTimer = 0;
    scroller.SetActive(true);
    StepsAfterEachMessage(scroller, 3);
    scroller.SetText("54321");
    EXPECT_EQ(scroller.GetPosition(), 0);
    RunOneStep();
    EXPECT_EQ(scroller.GetPosition(), 1);
}

TEST(LedScroll, PausedWorkerTakesNoStepAndResumes)
{
    TLedScroller scroller(nullptr);
    MakeDotBoard(scroller, "12345");
    scroller.ScrollTimer = 0;
    scroller.SetActive(true);
    RunOneStep();
    scroller.SetActive(false);
    // Handles whatever was queued before the pause, so that the position read next is the one that
    // has to hold.
    Forms::Application->ProcessMessages();
    const int paused = scroller.GetPosition();
    // A step posted as the pause began is dropped when it arrives.
    Forms::Application->HandleMessage(200);
    Forms::Application->ProcessMessages();
    EXPECT_EQ(scroller.GetPosition(), paused);
    // Resuming goes on from the kept position; setting Active does not start a new pass.
    scroller.SetActive(true);
    RunOneStep();
    EXPECT_EQ(scroller.GetPosition(), paused + 1);
}

// Only lower bounds are checked, because a loaded machine can make a step later but never earlier
// than its wait.
TEST(LedScroll, IntervalIsReadAfreshAtEveryWait)
{
    TLedScroller scroller(nullptr);
    MakeDotBoard(scroller, "12345");
    scroller.ScrollTimer = 20;
    const auto started = Clock::now();
    scroller.SetActive(true);
    RunOneStep();
    EXPECT_GE(Clock::now() - started, milliseconds(20));
    scroller.ScrollTimer = 600;
    // This step may still come from a wait that began with 20 ms, so it is not timed. The one
    // after it must have waited the full 600 ms.
    RunOneStep();
    const auto second = Clock::now();
    RunOneStep();
    // The wait before the third step began after the change; allow for the UI thread's latency.
    EXPECT_GE(Clock::now() - second, milliseconds(500));
}

// The worker is in a wait of 10 seconds when the control goes. The destructor has to wake it
// instead of sitting the interval out, hence the bound of 2 seconds.
TEST(LedScroll, DestructionWhileScrollingWithALongIntervalIsImmediate)
{
    auto scroller = std::make_unique<TLedScroller>(nullptr);
    MakeDotBoard(*scroller, "12345");
    scroller->ScrollTimer = 10000;
    scroller->SetActive(true);
    const auto started = Clock::now();
    scroller.reset();
    EXPECT_LT(Clock::now() - started, milliseconds(2000));
    EXPECT_FALSE(Forms::Application->HandleMessage(50)) << "no step after destruction";
}

// The step is left in the queue on purpose: nothing here handles messages until the control is
// gone, so the destructor must remove the message that names it.
TEST(LedScroll, QueuedStepIsDroppedWithItsControl)
{
    auto scroller = std::make_unique<TLedScroller>(nullptr);
    MakeDotBoard(*scroller, "12345");
    scroller->ScrollTimer = 0;
    scroller->SetActive(true);
    const auto deadline = Clock::now() + milliseconds(Patience);
    while (Windows::PendingMessageCount() == 0 && Clock::now() < deadline) std::this_thread::yield();
    // The worker posts its next step only after the last one was handled, so the count stays at
    // one even with an interval of 0.
    ASSERT_EQ(Windows::PendingMessageCount(), 1u) << "exactly one step is ever queued";
    scroller.reset();
    EXPECT_EQ(Windows::PendingMessageCount(), 0u);
}

// A negative interval means no steps, not a wait of zero. The worker stays alive in its wait, and
// destruction must still be able to end it.
TEST(LedScroll, NegativeIntervalWaitsUntilDestroyed)
{
    auto scroller = std::make_unique<TLedScroller>(nullptr);
    MakeDotBoard(*scroller, "1");
    scroller->ScrollTimer = -1;
    scroller->SetActive(true);
    EXPECT_FALSE(Forms::Application->HandleMessage(100));
    const auto started = Clock::now();
    scroller.reset();
    EXPECT_LT(Clock::now() - started, milliseconds(2000));
}

TEST(LedScroll, NegativeIntervalCorrectedWhileWaitingTakesEffect)
{
    TLedScroller scroller(nullptr);
    MakeDotBoard(scroller, "1");
    scroller.ScrollTimer = -1;
    scroller.SetActive(true);
    // 600 ms is longer than two of the worker's looks at the interval, so the value is read again
    // while still negative and must still give no step.
    EXPECT_FALSE(Forms::Application->HandleMessage(600)) << "a negative interval takes no step";
    const auto corrected = Clock::now();
    scroller.ScrollTimer = 0;
    RunOneStep();
    // The worker looks again every 250 ms; the bound is generous for a loaded machine.
    EXPECT_LT(Clock::now() - corrected, milliseconds(5000));
    EXPECT_EQ(scroller.GetPosition(), 1);
}

// Turns the control's top pixel row into text, one character per pixel. The legend's characters
// pair with the colours by index, so it needs at least as many of them; a colour not listed shows
// as '?'. TColor keeps red in the lowest byte: 0x000000FF is red and 0x0000FFFF yellow.
std::string Shown(TLedScroller& scroller, const std::string& legend, const std::vector<Graphics::TColor>& colors)
{
    std::string row;
    for (int x = 0; x < scroller.GetWidth(); ++x) {
        const Graphics::TColor pixel = scroller.GetCanvas()->GetPixel(x, 0);
        char symbol = '?';
        for (std::size_t i = 0; i < colors.size(); ++i)
            if (colors[i] == pixel) symbol = legend[i];
        row += symbol;
    }
    return row;
}

TEST(LedPaint, PaintCopiesTheWindowAtTheCurrentStep)
{
    QvTest::TScrollerOnForm board;
    TLedScroller& scroller = board.Scroller();
    scroller.UseFont = false;
    // The board is 4 pixels wide and the pitch is 5, so a window shows one LED picture and the
    // one-pixel edge after it stays out of sight.
    scroller.SetBounds(0, 0, 4, 1);
    // Pitch 5 from a 4-pixel picture whose pixels tell the position apart.
    auto off = Picture({"Bbgy"});
    scroller.SetImageLedOff(off.get());
    scroller.SetBottomEdge(0);
    scroller.SetScrolled(true);
    scroller.SetText("1");
    scroller.SetPosition(3);
    scroller.Perform(Messages::WM_PAINT);
    // The strip from x = 15 on: the fourth cell, still unlit.
    EXPECT_EQ(Shown(scroller, "Bbgy", {0x00FF0000, 0x00800000, 0x00008000, 0x0000FFFF}), "Bbgy");
    // The form's snapshot must contain the child's pixels too. Pixel 1 is the picture's second
    // one, the dark blue of "Bbgy".
    TBitmap snapshot;
    board.Form().Snapshot(snapshot);
    EXPECT_EQ(snapshot.GetCanvas()->GetPixel(1, 0), 0x00800000);
}

TEST(LedPaint, PaintWithANarrowStripShowsTheUnlitGridPastItsEnd)
{
    QvTest::TScrollerOnForm board;
    TLedScroller& scroller = board.Scroller();
    scroller.UseFont = false;
    scroller.SetColor(0x0000FFFF);
    scroller.SetBounds(0, 0, 8, 1);
    Forms::Application->ProcessMessages();
    // Paints the control green first. Green is not in the legend below, so a pixel the paint
    // leaves untouched would show as '?'.
    scroller.GetCanvas()->GetBrush()->SetColor(0x0000FF00);
    scroller.GetCanvas()->FillRect(Classes::Rect(0, 0, 8, 1));
    auto off = Picture({"B"});
    auto on = Picture({"R"});
    scroller.SetImageLedOff(off.get());
    scroller.SetImageLedOn(on.get());
    scroller.SetRightEdge(0);
    scroller.SetBottomEdge(0);
    scroller.SetText("1");  // unscrolled: 6 columns; digit 1's top row lights column 3
    Forms::Application->ProcessMessages();
    // The strip ends after 6 pixels on a board of 8. The last two must be unlit LEDs, not the
    // yellow of the control's own colour.
    EXPECT_EQ(Shown(scroller, "BRy", {0x00FF0000, 0x000000FF, 0x0000FFFF}), "BBBRBBBB");
}

// The control has a window here, so the new size arrives as a message and rebuilds the strip: 150
// pixels of text plus two boards of 120, as high as the board.
TEST(LedPaint, SizeMessageRestartsAndRebuildsForTheNewSize)
{
    QvTest::TScrollerOnForm board;
    TLedScroller& scroller = board.Scroller();
    MakeDotBoard(scroller, "12345");
    scroller.SetPosition(40);
    scroller.SetBounds(0, 0, 120, 30);
    EXPECT_EQ(scroller.GetPosition(), 0);
    EXPECT_EQ(scroller.GetScrollBitmap()->GetWidth(), 150 + 240);
    EXPECT_EQ(scroller.GetScrollBitmap()->GetHeight(), 30);
}

TEST(LedPaint, OtherMessagesReachTheBaseClasses)
{
    QvTest::TScrollerOnForm board;
    TLedScroller& scroller = board.Scroller();
    scroller.SetParentColor(true);
    board.Form().SetColor(0x00123456);
    EXPECT_EQ(scroller.GetColor(), 0x00123456) << "the parent's colour message is the base's to handle";
}

TEST(LedPaint, APositionLeftFarBeyondAShortenedCycleShowsTheUnlitGrid)
{
    QvTest::TScrollerOnForm board;
    TLedScroller& scroller = board.Scroller();
    scroller.SetColor(0x0000FFFF);
    MakeDotBoard(scroller, "");
    scroller.SetPosition(scroller.GetLastPosition());
    ASSERT_EQ(scroller.GetPosition(), 21);
    // A pitch near the largest int keeps the position and puts its window billions of pixels out,
    // where the board shows one cell's unlit LED and the rest of that cell.
    scroller.SetRightEdge(std::numeric_limits<int>::max() - 10);
    // The pitch is now 4 + 2147483637 = 2147483641 pixels, so the window at position 21 starts at
    // 45097156461. That does not fit in 32 bits, so the offset must be worked out in a wider type.
    ASSERT_EQ(scroller.GetPosition(), 21);
    EXPECT_EQ(scroller.GetLastPosition(), 1);
    scroller.Perform(Messages::WM_PAINT);
    EXPECT_EQ(Shown(scroller, "by", {0x00800000, 0x0000FFFF}), "bbbb" + std::string(scroller.GetWidth() - 4, 'y'));
}

// Unlike the paint tests that send WM_PAINT themselves, this one only handles waiting messages, so
// the new picture can appear only if SetPosition asked for the repaint.
TEST(LedPaint, SetPositionRepaintsTheControl)
{
    QvTest::TScrollerOnForm board;
    TLedScroller& scroller = board.Scroller();
    scroller.UseFont = false;
    scroller.SetBounds(0, 0, 4, 1);
    auto off = Picture({"Bbgy"});
    auto on = Picture({"RRRR"});
    scroller.SetImageLedOff(off.get());
    scroller.SetImageLedOn(on.get());
    scroller.SetBottomEdge(0);
    scroller.SetScrolled(true);
    scroller.SetText("1");
    Forms::Application->ProcessMessages();
    const std::vector<Graphics::TColor> colors{0x00FF0000, 0x00800000, 0x00008000, 0x0000FFFF, 0x000000FF};
    ASSERT_EQ(Shown(scroller, "BbgyR", colors), "Bbgy");
    // After the lead-in of one cell, digit 1's top row lights its column 3: cell 4.
    scroller.SetPosition(4);
    EXPECT_EQ(scroller.GetPosition(), 4);
    Forms::Application->ProcessMessages();
    EXPECT_EQ(Shown(scroller, "BbgyR", colors), "RRRR");
}

// Tries the first value on each side of 0..51 and both ends of int. The message must name the
// refused value and the range, and the position stays at 7.
TEST(LedPaint, APositionOutsideTheCycleIsRefusedAndChangesNothing)
{
    TLedScroller scroller(nullptr);
    MakeDotBoard(scroller, "12345");
    scroller.SetPosition(7);
    for (const int position : {-1, 52, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}) {
        EXPECT_THAT([&] { scroller.SetPosition(position); },
                    testing::ThrowsMessage<Sysutils::ERangeError>(
                        testing::AllOf(testing::HasSubstr(std::to_string(position)), testing::HasSubstr("0..51"))));
        EXPECT_EQ(scroller.GetPosition(), 7);
    }
    scroller.SetPosition(51);
    EXPECT_EQ(scroller.GetPosition(), 51);
}

// No setter has run, so there is a window but no strip yet. The paint has to cope with that, as a
// form may be shown before its board gets a text.
TEST(LedPaint, PaintBeforeAnyRebuildDrawsNothing)
{
    QvTest::TScrollerOnForm board;
    TLedScroller& scroller = board.Scroller();
    ASSERT_TRUE(scroller.HandleAllocated());
    EXPECT_NO_THROW(scroller.Perform(Messages::WM_PAINT));
}

// Mixes rebuilds, resizes and repaints with steps from the worker. The widths run through 40..76,
// the heights through 10..20, the right edges through 1..3 and the intervals through 0..4.
TEST(LedStress, SettersResizesAndPaintsAgainstAFastWorker)
{
    QvTest::TScrollerOnForm board;
    TLedScroller& scroller = board.Scroller();
    MakeDotBoard(scroller, "0123456789");
    scroller.ScrollTimer = 0;
    scroller.SetActive(true);
    for (int i = 0; i < 300; ++i) {
        scroller.SetText(i % 2 ? "12" : "0123456789");
        scroller.SetBounds(0, 0, 40 + i % 37, 10 + i % 11);
        scroller.SetRightEdge(1 + i % 3);
        scroller.ScrollTimer = i % 5;
        // Switches at every 17th round: off at 0, on at 17, off at 34 and so on. Changes thus meet
        // both a running and a paused worker, and the last switch, at 289, leaves it running.
        if (i % 17 == 0) scroller.SetActive(i % 34 != 0);
        scroller.Invalidate();
        Forms::Application->ProcessMessages();
    }
    // After 300 rounds the queue must not have grown: steps wait to be handled and do not pile up.
    EXPECT_LE(Windows::PendingMessageCount(), 2u);
}

}  // namespace

namespace {

// Surfaces in memory whose next presentation fails once when asked to.
class TFailingSurface : public Windows::TWindowSurface {
public:
    // The flag is held by reference and shared with the test and the backend, so it must outlive
    // every surface.
    explicit TFailingSurface(std::atomic<bool>& failFlag) : failNext_(failFlag) {}
    Graphics::TPixelBuffer Pixels() override { return pixels_.Pixels(); }
    void Resize(int width, int height) override { pixels_.SetSize(width, height); }
    void Present(const Classes::TRect&) override
    {
        // The exchange reads and clears the flag in one operation, so one setting makes exactly
        // one presentation fail and the later ones succeed.
        if (failNext_.exchange(false)) throw Sysutils::EInvalidOperation("the screen went away");
    }

private:
    std::atomic<bool>& failNext_;
    TBitmap pixels_;
};

class TFailingBackend : public Windows::TWindowBackend {
public:
    explicit TFailingBackend(std::atomic<bool>& failFlag) : failNext_(failFlag) {}
    const char* Name() const override { return "failing"; }
    std::unique_ptr<Windows::TWindowSurface> CreateSurface(Windows::HWND, bool) override
    {
        return std::make_unique<TFailingSurface>(failNext_);
    }

private:
    std::atomic<bool>& failNext_;
};

// Lets one presentation throw in the middle of scrolling, then checks that the worker ends, that
// the error reaches the application's handler once, and that the control still works.
TEST(LedScroll, ErrorInAStepEndsScrollingAndIsReportedOnce)
{
    // Static, because the backend keeps a reference to it and stays installed when this test
    // returns.
    static std::atomic<bool> failNext{false};
    Windows::SetWindowBackend(std::make_unique<TFailingBackend>(failNext));
    // Declared outside the inner block, so that it still collects errors while the board and its
    // form are destroyed.
    const QvTest::TReportedErrors reported;
    {
        QvTest::TScrollerOnForm board;
        TLedScroller& scroller = board.Scroller();
        MakeDotBoard(scroller, "12345");
        // Lets the first paints through before the flag is set, so that the failure falls into the
        // scrolling and not into showing the form.
        Forms::Application->ProcessMessages();
        scroller.ScrollTimer = 0;
        scroller.SetActive(true);
        RunOneStep();
        failNext = true;
        const auto deadline = Clock::now() + milliseconds(Patience);
        while (reported.Messages().empty() && Clock::now() < deadline) Forms::Application->HandleMessage(100);
        EXPECT_EQ(reported.Messages().size(), 1u);
        // The error is reported before the worker has necessarily ended. Waiting for it makes the
        // finished state and the position read below final.
        scroller.GetScrollThread()->WaitFor();
        EXPECT_TRUE(scroller.GetScrollThread()->GetFinished());
        const int step = scroller.GetPosition();
        // Gives a leftover step the chance to arrive; it must not move the position any more.
        Forms::Application->HandleMessage(100);
        Forms::Application->ProcessMessages();
        EXPECT_EQ(scroller.GetPosition(), step) << "no step after the error";
        EXPECT_NO_THROW(scroller.SetText("still usable"));
        Forms::Application->ProcessMessages();
    }
    // Counted again after the board is gone: neither the later text change nor the destruction may
    // report a second error.
    EXPECT_EQ(reported.Messages().size(), 1u);
}

}  // namespace
