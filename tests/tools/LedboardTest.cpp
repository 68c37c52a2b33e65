// ledboard on a private X server: what reaches the screen is, pixel for pixel, what quorventa
// renders for the same options; a resize from the desktop rebuilds the board and restarts the
// message; and the board keeps scrolling with no X event to wake it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <quorventa/Graphics.hpp>

#include "QuorventaCommand.hpp"
#include "Waiting.hpp"
#include "XDisplay.hpp"

namespace QvTest {

namespace {

using std::chrono::milliseconds;
using TClock = std::chrono::steady_clock;

// Ten dot-font digits of 4-pixel LEDs at a pitch of 5, on a board of 30 columns and 8 rows.
const std::vector<std::string> DigitBoard{"--dot-font", "--led-size", "4", "--width", "150", "--height", "40"};
// The digits all differ, which helps to tell one position of the scrolling text from another.
const std::string Digits = "0123456789";

// The first list is taken by value, so DigitBoard and other shared lists stay unchanged. The
// second list goes behind it, which lets callers put the text last.
std::vector<std::string> Args(std::vector<std::string> args, const std::vector<std::string>& more)
{
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// Sizes are compared first, so the loops stay inside both pictures. The result serves as a plain
// bool in searches and as a message naming the first differing pixel in EXPECT_TRUE.
testing::AssertionResult SamePixels(Graphics::TBitmap& actual, Graphics::TBitmap& expected)
{
    if (actual.GetWidth() != expected.GetWidth() || actual.GetHeight() != expected.GetHeight())
        return testing::AssertionFailure() << "size " << actual.GetWidth() << " x " << actual.GetHeight()
                                           << ", expected " << expected.GetWidth() << " x " << expected.GetHeight();
    for (int y = 0; y < actual.GetHeight(); ++y)
        for (int x = 0; x < actual.GetWidth(); ++x) {
            const Graphics::TColor shown = actual.GetCanvas()->GetPixel(x, y);
            const Graphics::TColor wanted = expected.GetCanvas()->GetPixel(x, y);
            // The coordinates are written before std::hex takes effect, so they stay decimal and
            // only the colours are hexadecimal.
            if (shown != wanted)
                return testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is " << std::hex << shown << ", expected " << wanted;
        }
    return testing::AssertionSuccess();
}

class LedboardTest : public testing::Test {
protected:
    void SetUp() override { QV_SKIP_WITHOUT_X_SERVER(server); }

    // Starts ledboard showing the text and gives its window, found by the title naming the text.
    std::string Start(const std::vector<std::string>& options, const std::string& text)
    {
        board = std::make_unique<TXProgram>(server.Display(), QV_LEDBOARD, Args(options, {text}));
        return FindWindow(server.Display(), text + " - ledboard", std::chrono::seconds(20));
    }

    // A failed ASSERT leaves only this method: the test goes on with the picture as it was, and
    // the failure is on record. The file is overwritten by each call, which does no harm as it is
    // loaded before the return.
    void Render(const std::vector<std::string>& args, Graphics::TBitmap& picture)
    {
        const std::string file = folder.File("expected.png");
        const TProgramRun run = RunQuorventa(Args({"render", "--out", file}, args));
        ASSERT_EQ(run.ExitCode, 0) << run.Errors;
        picture.LoadFromFile(file);
    }

    void Shot(const std::string& window, Graphics::TBitmap& picture)
    {
        std::string error;
        // EXPECT records a failed screenshot even when the call comes from a retry in Shows, so a
        // later good shot does not undo it.
        EXPECT_TRUE(Screenshot(server.Display(), window, picture, error)) << error;
    }

    bool ShowsNow(const std::string& window, Graphics::TBitmap& expected)
    {
        Graphics::TBitmap shown;
        Shot(window, shown);
        return SamePixels(shown, expected);
    }

    // Takes a new screenshot at each try, since the window can be there before the board is
    // painted or rebuilt.
    bool Shows(const std::string& window, Graphics::TBitmap& expected)
    {
        return Eventually([&] { return ShowsNow(window, expected); });
    }

    // Members end in reverse order, so the board goes before the folder and the server whose
    // display it uses. Keep the server first.
    TXServer server;
    TScratchFolder folder;
    std::unique_ptr<TXProgram> board;
};

TEST_F(LedboardTest, TheWindowShowsTheStillBoardPixelForPixelUntilQ)
{
    const std::vector<std::string> options{"--still", "--led-size", "4", "--columns", "60"};
    Graphics::TBitmap expected;
    // The expected picture comes from the same options and text that ledboard gets below, so any
    // difference lies in how the board reaches the screen.
    Render(Args(options, {"Quorventa"}), expected);
    const std::string window = Start(options, "Quorventa");
    ASSERT_FALSE(window.empty()) << board->Errors();
    ASSERT_TRUE(Shows(window, expected));
    // Desktops name and group windows by their class.
    const TProgramRun windowClass =
        RunProgram("/usr/bin/env", {"DISPLAY=" + server.Display(), "xprop", "-id", window, "WM_CLASS"});
    EXPECT_EQ(windowClass.Output, "WM_CLASS(STRING) = \"ledboard\", \"Ledboard\"\n") << windowClass.Errors;

    Graphics::TBitmap shown;
    // A fresh shot, compared with EXPECT so that the picture is saved even when it differs.
    Shot(window, shown);
    EXPECT_TRUE(SamePixels(shown, expected));
    // The README's picture of the window.
    std::filesystem::create_directories(QV_OUTPUT_DIR);
    shown.SaveToFile(std::string(QV_OUTPUT_DIR) + "/ledboard.png");

    // The window goes with the key's press, so xdotool's release of it may find no window.
    static_cast<void>(SendKeys(server.Display(), window, {"q"}));
    EXPECT_EQ(board->Wait(std::chrono::seconds(20)), 0) << board->Errors();
}

TEST_F(LedboardTest, AResizeRebuildsTheBoardForTheNewSizeAndRestartsTheMessage)
{
    const std::string window = Start(Args(DigitBoard, {"--interval", "40"}), Digits);
    ASSERT_FALSE(window.empty()) << board->Errors();
    Graphics::TBitmap start;
    Render(Args(DigitBoard, {"--step", "0", Digits}), start);
    ASSERT_TRUE(Shows(window, start));
    ASSERT_TRUE(Eventually([&] { return !ShowsNow(window, start); })) << "the message never moved";

    // Pausing comes before the resize, so that the rebuilt board can be caught at position 0
    // instead of scrolling on every 40 ms.
    ASSERT_TRUE(SendKeys(server.Display(), window, {"space"}));
    ASSERT_TRUE(ResizeWindow(server.Display(), window, 200, 55));
    Graphics::TBitmap restarted;
    // The options are written out because the size differs from DigitBoard's: at a pitch of 5, 200
    // x 55 pixels make 40 columns and 11 rows.
    Render({"--dot-font", "--led-size", "4", "--width", "200", "--height", "55", "--step", "0", Digits}, restarted);
    EXPECT_TRUE(Shows(window, restarted));
    // A second look, without retries: a board still scrolling could match once above and have
    // moved on by now.
    EXPECT_TRUE(ShowsNow(window, restarted)) << "paused after the resize, the board stays at position 0";
}

// Each screenshot is matched with a frame of the marquee's cycle, so that two of them tell how far
// the board moved in between.
class LedboardMarqueeTest : public LedboardTest {
protected:
    void SetUp() override
    {
        LedboardTest::SetUp();
        // A skip in the base class returns only from its own SetUp, so it has to be asked for here
        // before the cycle is rendered.
        if (IsSkipped()) return;
        const std::string cycleFile = folder.File("cycle.gif");
        // Without --step the GIF holds the whole cycle; the index of a frame is then taken as the
        // board's position.
        const TProgramRun run = RunQuorventa(Args({"render", "--out", cycleFile}, Args(DigitBoard, {Digits})));
        ASSERT_EQ(run.ExitCode, 0) << run.Errors;
        ReadGif(cycleFile, frames);
    }

    // Compares one screenshot with the frames in order and gives the first that matches, or
    // nothing if none does.
    std::optional<int> PositionShown(const std::string& window)
    {
        Graphics::TBitmap shown;
        Shot(window, shown);
        for (std::size_t i = 0; i < frames.size(); ++i)
            if (SamePixels(shown, frames[i])) return static_cast<int>(i);
        return std::nullopt;
    }

    struct TMove {
        int Positions = 0;
        long long Milliseconds = 0;
    };

    // How far the board moves in about the time given; the positions are counted round the cycle.
    TMove Watch(const std::string& window, milliseconds time)
    {
        std::optional<int> first;
        EXPECT_TRUE(Eventually([&] { return (first = PositionShown(window)).has_value(); }));
        // The clock starts once the first position is known and is read after the last one is
        // found, so the time spent on searching for the last counts as well as the sleep.
        const auto start = TClock::now();
        std::this_thread::sleep_for(time);
        std::optional<int> last;
        EXPECT_TRUE(Eventually([&] { return (last = PositionShown(window)).has_value(); }));
        // EXPECT does not leave the method, so a missing position has to be caught before it is
        // read. This also covers an empty cycle, which would otherwise divide by zero below.
        if (!first || !last) return {};
        const int cycle = static_cast<int>(frames.size());
        // Adding the cycle keeps the difference from going negative when the message wraps: with
        // 90 frames, from 85 to 10 is (10 - 85 + 90) % 90 = 15. Full rounds are lost, so the watch
        // must be shorter than one cycle.
        return {(*last - *first + cycle) % cycle,
                std::chrono::duration_cast<milliseconds>(TClock::now() - start).count()};
    }

    std::vector<Graphics::TBitmap> frames;
};

TEST_F(LedboardMarqueeTest, TheBoardKeepsScrollingAtItsIntervalWithoutXEvents)
{
    constexpr int interval = 100;
    const std::string window = Start(Args(DigitBoard, {"--interval", std::to_string(interval)}), Digits);
    ASSERT_FALSE(window.empty()) << board->Errors();
    // A shot that matches no frame counts as 0, so the wait ends only at a recognised position
    // past the start.
    ASSERT_TRUE(Eventually([&] { return PositionShown(window).value_or(0) > 0; })) << "the message never moved";

    const TMove move = Watch(window, milliseconds(15 * interval));
    // In 1500 ms about 15 positions are due. A third of them is enough, which leaves room for a
    // slow machine.
    EXPECT_GE(move.Positions, 15 / 3) << move.Positions << " positions in " << move.Milliseconds << " ms";
    // The upper bound follows the time measured: 1600 ms allow 16 + 2 = 18 positions.
    EXPECT_LE(move.Positions, move.Milliseconds / interval + 2)
        << move.Positions << " positions in " << move.Milliseconds << " ms";
}

// Ten presses of + take the interval from 400 ms to about 43 ms, ten of - back to about 280 ms.
TEST_F(LedboardMarqueeTest, PlusAndMinusSpeedTheMarqueeUpAndSlowItDown)
{
    const std::string window = Start(Args(DigitBoard, {"--interval", "400"}), Digits);
    ASSERT_FALSE(window.empty()) << board->Errors();
    // Dividing by the measured time makes watches of different lengths comparable.
    const auto perSecond = [](const TMove& move) { return 1000.0 * move.Positions / move.Milliseconds; };

    const double slow = perSecond(Watch(window, milliseconds(2000)));
    ASSERT_TRUE(SendKeys(server.Display(), window, std::vector<std::string>(10, "plus")));
    const double fast = perSecond(Watch(window, milliseconds(1000)));
    ASSERT_TRUE(SendKeys(server.Display(), window, std::vector<std::string>(10, "minus")));
    const double slowAgain = perSecond(Watch(window, milliseconds(2000)));

    // 400 ms a step is 2.5 positions a second and 43 ms about 23, well over three times as many;
    // 280 ms is about 3.6, under a third of 23.
    EXPECT_GT(fast, 3 * slow) << slow << " then " << fast << " positions a second";
    EXPECT_LT(slowAgain, fast / 3) << fast << " then " << slowAgain << " positions a second";
}

// Uses no fixture, as no server is needed. env -u takes DISPLAY out of the program's environment,
// so a desktop on the test machine cannot be picked up by chance.
TEST(Ledboard, WithoutADisplayItSaysSoInOneLine)
{
    TScratchFolder folder;
    const std::string missing = folder.File("no-such-display");
    struct TCase {
        std::vector<std::string> Options;
        std::string Error;
    };
    const std::vector<TCase> cases{
        {{}, "ledboard: X display ($DISPLAY is not set) cannot be opened\n"},
        {{"--display", missing}, "ledboard: X display '" + missing + "' cannot be opened\n"},
    };
    for (const TCase& test : cases) {
        const TProgramRun run = RunProgram("/usr/bin/env", Args({"-u", "DISPLAY", QV_LEDBOARD}, test.Options));
        EXPECT_EQ(run.ExitCode, 1);
        // Comparing the whole error text also makes sure that nothing follows the one line.
        EXPECT_EQ(run.Errors, test.Error);
    }
}

}  // namespace

}  // namespace QvTest
