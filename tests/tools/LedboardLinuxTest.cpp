// ledboard on a private X server, the Linux build's and the win32 build's under wine alike: what
// reaches the screen is, pixel for pixel, what quorventa renders for the same options; a resize
// from the desktop rebuilds the board and restarts the message; the board keeps scrolling with no
// X event to wake it; keys and the close button end it, and so, with an error, does the server's end.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <quorventa/Graphics.hpp>

#include "GifFrames.hpp"
#include "QuorventaCommand.hpp"
#include "Waiting.hpp"
#include "WineDesktop.hpp"
#include "XDisplay.hpp"

namespace QvTest {

namespace {

using std::chrono::milliseconds;
using TClock = std::chrono::steady_clock;

// Ten dot-font digits of 4-pixel LEDs at a pitch of 5, on a board of 30 columns and 8 rows.
const std::vector<std::string> DigitBoard{"--dot-font", "--led-size", "4", "--width", "150", "--height", "40"};
const std::string Digits = "0123456789";

testing::AssertionResult SamePixels(Graphics::TBitmap& actual, Graphics::TBitmap& expected)
{
    if (actual.GetWidth() != expected.GetWidth() || actual.GetHeight() != expected.GetHeight())
        return testing::AssertionFailure() << "size " << actual.GetWidth() << " x " << actual.GetHeight()
                                           << ", expected " << expected.GetWidth() << " x " << expected.GetHeight();
    for (int y = 0; y < actual.GetHeight(); ++y)
        for (int x = 0; x < actual.GetWidth(); ++x) {
            const Graphics::TColor shown = actual.GetCanvas()->GetPixel(x, y);
            const Graphics::TColor wanted = expected.GetCanvas()->GetPixel(x, y);
            if (shown != wanted)
                return testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is " << std::hex << shown << ", expected " << wanted;
        }
    return testing::AssertionSuccess();
}

// Where a test runs ledboard, and how it starts it there.
class TBoardDesktop {
public:
    virtual ~TBoardDesktop() = default;
    // Empty when the board can run.
    virtual std::string SkipReason() const = 0;
    virtual std::string Display() const = 0;
    virtual std::unique_ptr<TXProgram> StartBoard(const std::vector<std::string>& arguments) const = 0;
};

class TLinuxDesktop final : public TBoardDesktop {
public:
    std::string SkipReason() const override { return server_.Started() ? "" : "no X server: " + server_.Reason(); }
    std::string Display() const override { return server_.Display(); }
    std::unique_ptr<TXProgram> StartBoard(const std::vector<std::string>& arguments) const override
    {
        return std::make_unique<TXProgram>(server_.Display(), QV_LEDBOARD, arguments);
    }

private:
    TXServer server_;
};

class TWineBoardDesktop final : public TBoardDesktop {
public:
    std::string SkipReason() const override { return desktop_.Started() ? "" : desktop_.Reason(); }
    std::string Display() const override { return desktop_.Display(); }
    std::unique_ptr<TXProgram> StartBoard(const std::vector<std::string>& arguments) const override
    {
        return desktop_.Start("ledboard.exe", arguments);
    }

private:
    TWineDesktop desktop_;
};

struct TBoardSystem {
    std::string Name;
    std::function<std::unique_ptr<TBoardDesktop>()> Open;
    // A still board that the system shows exactly as quorventa renders it on Linux: the dot font
    // needs no font engine, so the Win32 build, which draws text through GDI, takes that.
    std::vector<std::string> StillOptions;
    std::string StillText;
    // The README's picture of the window.
    std::string Screenshot;
    // How the program names its window's class to the desktop; the Win32 build's is wine's to give
    // (empty: not checked).
    std::string WindowClass;
};

void PrintTo(const TBoardSystem& system, std::ostream* out) { *out << system.Name; }

const TBoardSystem LinuxBoard{"X11",
                              [] { return std::make_unique<TLinuxDesktop>(); },
                              {"--still", "--led-size", "4", "--columns", "60"},
                              "Quorventa",
                              "ledboard.png",
                              "WM_CLASS(STRING) = \"ledboard\", \"Ledboard\"\n"};
const TBoardSystem Win32Board{"Win32UnderWine",
                              [] { return std::make_unique<TWineBoardDesktop>(); },
                              {"--still", "--dot-font", "--led-size", "4", "--columns", "60"},
                              "12:34:56",
                              "ledboard-win32.png",
                              ""};

class LedboardTest : public testing::TestWithParam<TBoardSystem> {
protected:
    void SetUp() override
    {
        desktop = GetParam().Open();
        if (const std::string reason = desktop->SkipReason(); !reason.empty()) GTEST_SKIP() << reason;
    }

    // Starts ledboard showing the text and gives its window, found by the title naming the text.
    std::string Start(const std::vector<std::string>& options, const std::string& text)
    {
        board = desktop->StartBoard(Args(options, {text}));
        return FindWindow(desktop->Display(), text + " - ledboard", std::chrono::seconds(20));
    }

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
        EXPECT_TRUE(Screenshot(desktop->Display(), window, picture, error)) << error;
    }

    bool ShowsNow(const std::string& window, Graphics::TBitmap& expected)
    {
        Graphics::TBitmap shown;
        Shot(window, shown);
        return SamePixels(shown, expected);
    }

    bool Shows(const std::string& window, Graphics::TBitmap& expected)
    {
        return Eventually([&] { return ShowsNow(window, expected); });
    }

    // Declared before the board, which ends first.
    std::unique_ptr<TBoardDesktop> desktop;
    TScratchFolder folder;
    std::unique_ptr<TXProgram> board;
};

TEST_P(LedboardTest, TheWindowShowsTheStillBoardPixelForPixelAgainOnceUncoveredUntilQ)
{
    const TBoardSystem& system = GetParam();
    Graphics::TBitmap expected;
    Render(Args(system.StillOptions, {system.StillText}), expected);
    const std::string window = Start(system.StillOptions, system.StillText);
    ASSERT_FALSE(window.empty()) << board->Errors();
    ASSERT_TRUE(Shows(window, expected));
    // Desktops name and group windows by their class.
    if (!system.WindowClass.empty()) {
        const TProgramRun windowClass =
            RunProgram("/usr/bin/env", {"DISPLAY=" + desktop->Display(), "xprop", "-id", window, "WM_CLASS"});
        EXPECT_EQ(windowClass.Output, system.WindowClass) << windowClass.Errors;
    }

    Graphics::TBitmap shown;
    Shot(window, shown);
    EXPECT_TRUE(SamePixels(shown, expected));
    std::filesystem::create_directories(QV_OUTPUT_DIR);
    shown.SaveToFile(std::string(QV_OUTPUT_DIR) + "/" + system.Screenshot);

    {
        TXProgram cover(desktop->Display(), "xlogo", {"-geometry", "300x30+0+0", "-bg", "black"});
        ASSERT_FALSE(FindWindow(desktop->Display(), "xlogo", std::chrono::seconds(20)).empty());
        ASSERT_TRUE(Eventually([&] { return !ShowsNow(window, expected); }))
            << "the other window never covered the board";
    }
    EXPECT_TRUE(Shows(window, expected));

    ASSERT_TRUE(PressKeys(desktop->Display(), window, {"q"}));
    EXPECT_EQ(board->Wait(std::chrono::seconds(20)), 0) << board->Errors();
}

// Written in place, replaced by rename, then too long to show: the refusal is one line, and the
// board keeps its text until the next one that fits.
TEST_P(LedboardTest, AStillBoardFollowingAFileShowsEachWriteAsQuorventaRendersIt)
{
    const std::vector<std::string> options{"--still", "--dot-font", "--led-size", "4", "--columns", "20"};
    const std::string followed = folder.Write("followed.txt", "12");
    board = desktop->StartBoard(Args(options, {"--follow", followed}));
    const std::string window = FindWindow(desktop->Display(), "12 - ledboard", std::chrono::seconds(20));
    ASSERT_FALSE(window.empty()) << board->Errors();
    const auto showsRender = [&](const std::string& text) {
        Graphics::TBitmap expected;
        Render(Args(options, {text}), expected);
        return Shows(window, expected);
    };
    EXPECT_TRUE(showsRender("12"));
    folder.Write("followed.txt", "34\n5");
    EXPECT_TRUE(showsRender("34 5"));
    std::filesystem::rename(folder.Write("replacement.txt", "678"), followed);
    EXPECT_TRUE(showsRender("678"));
    folder.Write("followed.txt", std::string((1 << 20) + 1, '9'));
    ASSERT_TRUE(Eventually([&] { return !board->Errors().empty(); }));
    folder.Write("followed.txt", "0");
    EXPECT_TRUE(showsRender("0"));
    const std::string errors = board->Errors();
    EXPECT_EQ(std::ranges::count(errors, '\n'), 1) << errors;
    EXPECT_TRUE(errors.starts_with("ledboard: --follow: ")) << errors;
}

// Photographed twice a second apart, the board matches a render of a time read around each shot.
TEST_P(LedboardTest, AClockBoardShowsTheTimeAsQuorventaRendersIt)
{
    const std::vector<std::string> options{"--still", "--dot-font", "--led-size", "4", "--columns", "48"};
    board = desktop->StartBoard(Args(options, {"--clock", "%H:%M:%S"}));
    const std::string window = FindWindow(desktop->Display(), " - ledboard", std::chrono::seconds(20));
    ASSERT_FALSE(window.empty()) << board->Errors();
    const auto timeText = [](std::time_t time) {
        char text[16];
        std::strftime(text, sizeof text, "%H:%M:%S", std::localtime(&time));
        return std::string(text);
    };
    std::vector<std::string> seen;
    for (int shot = 0; shot < 2; ++shot) {
        Graphics::TBitmap shown;
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        const std::time_t now = std::time(nullptr);
        Shot(window, shown);
        for (std::time_t time = now - 1; time <= now + 1; ++time) {
            Graphics::TBitmap expected;
            Render(Args(options, {timeText(time)}), expected);
            if (SamePixels(shown, expected)) seen.push_back(timeText(time));
        }
    }
    ASSERT_EQ(seen.size(), 2u) << "the shots matched no time read around them";
    EXPECT_NE(seen[0], seen[1]);
}

TEST_P(LedboardTest, TheCloseButtonEndsItWithStatusZero)
{
    const std::string window = Start(Args(DigitBoard, {"--interval", "40"}), Digits);
    ASSERT_FALSE(window.empty()) << board->Errors();
    ASSERT_TRUE(PressCloseButton(desktop->Display(), window));
    EXPECT_EQ(board->Wait(std::chrono::seconds(20)), 0) << board->Errors();
}

TEST_P(LedboardTest, AResizeRebuildsTheBoardForTheNewSizeAndRestartsTheMessage)
{
    const std::string window = Start(Args(DigitBoard, {"--interval", "40"}), Digits);
    ASSERT_FALSE(window.empty()) << board->Errors();
    Graphics::TBitmap start;
    Render(Args(DigitBoard, {"--step", "0", Digits}), start);
    ASSERT_TRUE(Shows(window, start));
    ASSERT_TRUE(Eventually([&] { return !ShowsNow(window, start); })) << "the message never moved";

    ASSERT_TRUE(PressKeys(desktop->Display(), window, {"space"}));
    ASSERT_TRUE(ResizeWindow(desktop->Display(), window, 200, 55));
    Graphics::TBitmap restarted;
    Render({"--dot-font", "--led-size", "4", "--width", "200", "--height", "55", "--step", "0", Digits}, restarted);
    EXPECT_TRUE(Shows(window, restarted));
    EXPECT_TRUE(ShowsNow(window, restarted)) << "paused after the resize, the board stays at position 0";
}

// Each screenshot is matched with a frame of the marquee's cycle, so that two of them tell how far
// the board moved in between.
class LedboardMarqueeTest : public LedboardTest {
protected:
    void SetUp() override
    {
        LedboardTest::SetUp();
        if (IsSkipped()) return;
        const std::string cycleFile = folder.File("cycle.gif");
        const TProgramRun run = RunQuorventa(Args({"render", "--out", cycleFile}, Args(DigitBoard, {Digits})));
        ASSERT_EQ(run.ExitCode, 0) << run.Errors;
        ReadGif(cycleFile, frames);
    }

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
        const auto start = TClock::now();
        std::this_thread::sleep_for(time);
        std::optional<int> last;
        EXPECT_TRUE(Eventually([&] { return (last = PositionShown(window)).has_value(); }));
        if (!first || !last) return {};
        const int cycle = static_cast<int>(frames.size());
        return {(*last - *first + cycle) % cycle,
                std::chrono::duration_cast<milliseconds>(TClock::now() - start).count()};
    }

    std::vector<Graphics::TBitmap> frames;
};

TEST_P(LedboardMarqueeTest, TheBoardKeepsScrollingAtItsIntervalWithoutXEvents)
{
    constexpr int Interval = 100;
    const std::string window = Start(Args(DigitBoard, {"--interval", std::to_string(Interval)}), Digits);
    ASSERT_FALSE(window.empty()) << board->Errors();
    ASSERT_TRUE(Eventually([&] { return PositionShown(window).value_or(0) > 0; })) << "the message never moved";

    const TMove move = Watch(window, milliseconds(15 * Interval));
    EXPECT_GE(move.Positions, 15 / 3) << move.Positions << " positions in " << move.Milliseconds << " ms";
    EXPECT_LE(move.Positions, move.Milliseconds / Interval + 2)
        << move.Positions << " positions in " << move.Milliseconds << " ms";
}

// Ten presses of + take the interval from 400 ms to about 43 ms, ten of - back to about 280 ms.
TEST_P(LedboardMarqueeTest, PlusAndMinusSpeedTheMarqueeUpAndSlowItDown)
{
    const std::string window = Start(Args(DigitBoard, {"--interval", "400"}), Digits);
    ASSERT_FALSE(window.empty()) << board->Errors();
    const auto perSecond = [](const TMove& move) { return 1000.0 * move.Positions / move.Milliseconds; };

    const double slow = perSecond(Watch(window, milliseconds(2000)));
    ASSERT_TRUE(PressKeys(desktop->Display(), window, std::vector<std::string>(10, "plus")));
    const double fast = perSecond(Watch(window, milliseconds(1000)));
    ASSERT_TRUE(PressKeys(desktop->Display(), window, std::vector<std::string>(10, "minus")));
    const double slowAgain = perSecond(Watch(window, milliseconds(2000)));

    EXPECT_GT(fast, 3 * slow) << slow << " then " << fast << " positions a second";
    EXPECT_LT(slowAgain, fast / 3) << fast << " then " << slowAgain << " positions a second";
}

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
        EXPECT_EQ(run.Errors, test.Error);
    }
}

// Killed under a scrolling board, the server takes the board's window with it: ledboard says so
// in one line and ends with 1, in order (ASan watches the ending).
TEST(Ledboard, WhenTheXServerIsKilledUnderItItSaysSoInOneLineWithStatusOne)
{
    TXServer server;
    QV_SKIP_WITHOUT_X_SERVER(server);
    TXProgram board(server.Display(), QV_LEDBOARD, Args(DigitBoard, {"--interval", "20", Digits}));
    ASSERT_FALSE(FindWindow(server.Display(), Digits + " - ledboard", std::chrono::seconds(20)).empty())
        << board.Errors();
    server.Kill();
    EXPECT_EQ(board.Wait(std::chrono::seconds(20)), 1);
    EXPECT_EQ(board.Errors(), "ledboard: the X display '" + server.Display() + "' went away\n");
}

TEST(Ledboard, Win32UnderWineWithoutADisplayItSaysSoInOneLineWithStatusOne)
{
    const TWineDesktop desktop(false);
    QV_SKIP_WITHOUT_WINE_DESKTOP(desktop);
    const TProgramRun run = desktop.Run("ledboard.exe", {"--dot-font", "1"}, std::chrono::seconds(60));
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(run.Errors.starts_with("ledboard: The desktop makes no windows here: CreateWindowEx failed"))
        << run.Errors;
    EXPECT_EQ(std::ranges::count(run.Errors, '\n'), 1) << run.Errors;
}

// Lines written to a pipe on its standard input, each shown in turn as quorventa renders it.
TEST(Ledboard, AStillBoardFollowingStandardInputShowsEachLineAsQuorventaRendersIt)
{
    TXServer server;
    QV_SKIP_WITHOUT_X_SERVER(server);
    const TScratchFolder folder;
    const std::vector<std::string> options{"--still", "--dot-font", "--led-size", "4", "--columns", "20"};
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    const std::string readEnd = std::to_string(ends[0]);
    TXProgram board(server.Display(), "/bin/sh",
                    Args({"-c", "exec \"$0\" \"$@\" <&" + readEnd, QV_LEDBOARD}, Args(options, {"--follow", "-"})),
                    ends[0]);
    ::close(ends[0]);
    const std::string window = FindWindow(server.Display(), "ledboard", std::chrono::seconds(20));
    ASSERT_FALSE(window.empty()) << board.Errors();
    for (const std::string line : {"12", "345", "6 7"}) {
        const std::string written = line + "\n";
        ASSERT_EQ(::write(ends[1], written.data(), written.size()), static_cast<ssize_t>(written.size()));
        const std::string file = folder.File(line + ".png");
        ASSERT_EQ(RunQuorventa(Args({"render", "--out", file}, Args(options, {line}))).ExitCode, 0);
        Graphics::TBitmap expected;
        expected.LoadFromFile(file);
        EXPECT_TRUE(Eventually([&] {
            Graphics::TBitmap shown;
            std::string error;
            return Screenshot(server.Display(), window, shown, error) && SamePixels(shown, expected);
        })) << line;
    }
    ::close(ends[1]);
    EXPECT_TRUE(board.Errors().empty()) << board.Errors();
}

std::string SystemName(const testing::TestParamInfo<TBoardSystem>& test) { return test.param.Name; }

INSTANTIATE_TEST_SUITE_P(OnEachSystem, LedboardTest, testing::Values(LinuxBoard, Win32Board), SystemName);
INSTANTIATE_TEST_SUITE_P(OnEachSystem, LedboardMarqueeTest, testing::Values(LinuxBoard, Win32Board), SystemName);

}  // namespace

}  // namespace QvTest
