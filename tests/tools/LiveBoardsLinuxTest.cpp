// The board commands' texts and layouts through real runs of quorventa render: words joined into
// one text, standard input through --text-file -, --lines as the single boards stacked, --center
// as the plain board moved in whole LED columns, and a --gap GIF that loops without a jump.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include <quorventa/Graphics.hpp>

#include "GifFrames.hpp"
#include "QuorventaCommand.hpp"

namespace QvTest {

namespace {

// Dot-font digits of 4-pixel LEDs at a pitch of 5: 6 LED columns, 30 pixels, a character.
const std::vector<std::string> Digits{"--dot-font", "--led-size", "4"};
constexpr int Pitch = 5;

struct TPicture {
    Graphics::TBitmap Bitmap;
    Graphics::TColor At(int x, int y) { return Bitmap.GetCanvas()->GetPixel(x, y); }
    int Width() const { return Bitmap.GetWidth(); }
    int Height() const { return Bitmap.GetHeight(); }
};

class LiveBoardsTest : public testing::Test {
protected:
    // Standard input holds the text given, if any.
    void Render(const std::vector<std::string>& args, TPicture& picture, const std::string& input = "")
    {
        const std::string file = folder.File("board.png");
        const TProgramRun run =
            RunQuorventa(Args({"render", "--out", file}, args), input.empty() ? "" : folder.Write("input", input));
        ASSERT_EQ(run.ExitCode, 0) << run.Errors;
        picture.Bitmap.LoadFromFile(file);
    }

    TScratchFolder folder;
};

// The part of actual from (left, top) that expected's size covers, against expected moved by
// shift pixels to the right.
testing::AssertionResult SameArea(TPicture& actual, int left, int top, TPicture& expected, int shift = 0)
{
    for (int y = 0; y < expected.Height(); ++y)
        for (int x = shift; x < expected.Width(); ++x)
            if (actual.At(left + x, top + y) != expected.At(x - shift, y))
                return testing::AssertionFailure() << "pixel (" << left + x << ", " << top + y << ") differs";
    return testing::AssertionSuccess();
}

TEST_F(LiveBoardsTest, WordsAndStandardInputGiveTheTextOfOneArgument)
{
    TPicture one;
    Render(Args(Digits, {"--still", "12 34"}), one);
    const struct {
        std::vector<std::string> Arguments;
        std::string Input;
    } cases[] = {{{"12", "34"}, ""}, {{"--text-file", "-"}, "12 34\n"}, {{"-"}, "12 34"}};
    for (const auto& test : cases) {
        TPicture other;
        Render(Args(Args(Digits, {"--still"}), test.Arguments), other, test.Input);
        ASSERT_EQ(other.Width(), one.Width());
        EXPECT_TRUE(SameArea(other, 0, 0, one)) << test.Arguments.front();
    }
}

TEST_F(LiveBoardsTest, LinesArePngsOfTheSingleBoardsStacked)
{
    const std::vector<std::string> lines{"12", "34567", "8"};
    for (const std::vector<std::string>& mode : {std::vector<std::string>{"--still"}, {}, {"--step", "3"}}) {
        const std::vector<std::string> board = Args(Args(Digits, {"--columns", "20"}), mode);
        TPicture stacked;
        Render(Args(board, {"--lines", "12\n34567\r\n8\n"}), stacked);
        int top = 0;
        for (const std::string& line : lines) {
            TPicture single;
            Render(Args(board, {line}), single);
            ASSERT_EQ(stacked.Width(), single.Width());
            EXPECT_TRUE(SameArea(stacked, 0, top, single)) << line;
            top += single.Height();
        }
        EXPECT_EQ(top, stacked.Height());
    }
}

TEST_F(LiveBoardsTest, CenterMovesAStillTextByWholeLedColumnsOverTheUnlitGrid)
{
    // 20 columns, 12 of them text: 4 unlit columns to its left.
    const std::vector<std::string> board = Args(Digits, {"--still", "--columns", "20", "12"});
    TPicture plain;
    TPicture centred;
    Render(board, plain);
    Render(Args(board, {"--center"}), centred);
    ASSERT_EQ(centred.Width(), plain.Width());
    EXPECT_TRUE(SameArea(centred, 0, 0, plain, 4 * Pitch));
    TPicture unlit;
    Render(Args(Digits, {"--still", "--columns", "4", ""}), unlit);
    EXPECT_TRUE(SameArea(centred, 0, 0, unlit));
}

// Each frame is the one before moved one LED column to the left, the last followed by the first
// too, and none is the unlit board: the ticker's whole cycle, the text shorter and longer than the
// board of 12 columns, whose window never falls wholly into a gap and the blank columns beside it.
TEST_F(LiveBoardsTest, AGapGifLoopsOneColumnAStepWithTheTextAlwaysOnTheBoard)
{
    TPicture unlit;
    Render(Args(Digits, {"--still", "--columns", "12", ""}), unlit);
    for (const char* gap : {"0", "1", "7"})
        for (const char* text : {"12", "1234567890"}) {
            const std::string file = folder.File("ticker.gif");
            const TProgramRun run =
                RunQuorventa(Args({"render", "--out", file}, Args(Digits, {"--columns", "12", "--gap", gap, text})));
            ASSERT_EQ(run.ExitCode, 0) << run.Errors;
            std::deque<TPicture> frames;
            ReadGif(file, [&frames](Graphics::TBitmap& shown) { frames.emplace_back().Bitmap.Assign(&shown); });
            ASSERT_GT(frames.size(), 1u);
            int blank = 0;
            for (TPicture& frame : frames) blank += SameArea(frame, 0, 0, unlit) ? 1 : 0;
            EXPECT_EQ(blank, 0) << "gap " << gap << ", " << text << ": of " << frames.size() << " frames";
            for (std::size_t i = 0; i < frames.size(); ++i) {
                Graphics::TBitmap& now = frames[i].Bitmap;
                Graphics::TBitmap& next = frames[(i + 1) % frames.size()].Bitmap;
                for (int y = 0; y < now.GetHeight(); ++y)
                    for (int x = 0; x + Pitch < now.GetWidth(); ++x)
                        ASSERT_EQ(next.GetCanvas()->GetPixel(x, y), now.GetCanvas()->GetPixel(x + Pitch, y))
                            << "gap " << gap << ", " << text << ": frame " << i << " to the next at (" << x << ", " << y
                            << ")";
            }
        }
}

TEST_F(LiveBoardsTest, RenderRefusesToFollowStandardInputInOneLine)
{
    const TProgramRun run = RunQuorventa({"render", "--out", folder.File("x.png"), "--follow", "-"});
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_EQ(run.Errors, "quorventa: --follow: a picture takes standard input once: give it with --text-file -\n");
}

}  // namespace

}  // namespace QvTest
