// The seam of the cycle (the message leaves the board whole before it enters again) and the
// board's edges (the unlit grid goes on where the window reaches past the strip).
#include <gtest/gtest.h>

#include "LedFixtures.hpp"

namespace {

using Graphics::TBitmap;
using Ledscroller::TLedScroller;
using QvTest::Art;
using QvTest::Picture;

constexpr std::uint32_t Lit = 0x000000FF;

// What the control shows, as character art of the fixtures' palette.
std::string Shown(TLedScroller& board)
{
    TBitmap shown;
    shown.SetSize(board.GetWidth(), board.GetHeight());
    shown.GetCanvas()->CopyRect(board.GetClientRect(), board.GetCanvas(), board.GetClientRect());
    return Art(shown);
}

bool ShowsALitLed(TLedScroller& board, int position)
{
    board.SetPosition(position);
    board.Perform(Messages::WM_PAINT);
    for (int y = 0; y < board.GetHeight(); ++y)
        for (int x = 0; x < board.GetWidth(); ++x)
            if (static_cast<std::uint32_t>(board.GetCanvas()->GetPixel(x, y)) == Lit) return true;
    return false;
}

struct TSeamCase {
    int Width;
    int LedOffWidth;
    int RightEdge;
    std::vector<std::string> LedOn;
};

// Every width and pitch, the multiples of the pitch among them, and a lit LED wider than its cell.
const TSeamCase SeamCases[] = {
    {100, 4, 1, {"R"}}, {98, 6, 1, {"R"}}, {100, 6, 1, {"R"}}, {101, 6, 1, {"R"}},        {102, 6, 1, {"R"}},
    {5, 6, 1, {"R"}},   {24, 3, 1, {"R"}}, {10, 1, 0, {"R"}},  {100, 4, 1, {"RRRRRRRR"}}, {33, 2, 9, {"R"}},
};

TEST(LedSeam, TheLastPositionShowsNoLitLedAndThePositionBeforeItStillDoes)
{
    for (const TSeamCase& c : SeamCases) {
        SCOPED_TRACE(testing::Message() << "width " << c.Width << ", pitch " << c.LedOffWidth + c.RightEdge
                                        << ", lit LED " << c.LedOn[0].size() << " wide");
        QvTest::TScrollerOnForm onForm;
        TLedScroller& board = onForm.Scroller();
        board.UseFont = false;
        board.SetBounds(0, 0, c.Width, 8);
        auto off = Picture({std::string(static_cast<std::size_t>(c.LedOffWidth), 'b')});
        auto on = Picture(c.LedOn);
        board.SetImageLedOff(off.get());
        board.SetImageLedOn(on.get());
        board.SetRightEdge(c.RightEdge);
        board.SetBottomEdge(0);
        board.SetScrolled(true);
        // Digit 8 lights its first and its last LED column.
        board.SetText("88");
        const int last = board.GetLastPosition();
        EXPECT_FALSE(ShowsALitLed(board, 0)) << "the message enters from the right";
        EXPECT_FALSE(ShowsALitLed(board, last)) << "the message has left at position " << last;
        EXPECT_TRUE(ShowsALitLed(board, last - 1)) << "the message leaves no earlier than " << last;
    }
}

TEST(LedSeam, TheWorkedExampleHasFiftyTwoPositions)
{
    // A strip of 350 pixels, a board of 100 and a pitch of 5: the message's 30 LED columns end at
    // x = 255, where the window of position 51 starts.
    TLedScroller board(nullptr);
    board.UseFont = false;
    auto off = Picture({"bbbb"});
    board.SetImageLedOff(off.get());
    board.SetScrolled(true);
    board.SetText("12345");
    ASSERT_EQ(board.GetScrollBitmap()->GetWidth(), 350);
    EXPECT_EQ(board.GetLastPosition(), 51);
}

// A 1 x 1 unlit LED at a pitch of 2 x 2 on yellow: the grid leaves a gap column in every cell,
// a gap row, and a bottom band.
void MakeGappedBoard(TLedScroller& board, int width, int height)
{
    board.UseFont = false;
    board.SetColor(0x0000FFFF);
    board.SetBounds(0, 0, width, height);
    auto off = Picture({"B"});
    auto on = Picture({"R"});
    board.SetImageLedOff(off.get());
    board.SetImageLedOn(on.get());
}

TEST(LedEdges, AStillBoardWiderThanItsStripShowsTheUnlitGridToItsEdge)
{
    QvTest::TScrollerOnForm onForm;
    TLedScroller& board = onForm.Scroller();
    MakeGappedBoard(board, 16, 3);
    // Unscrolled digit 1: 6 LED columns, 12 pixels; its top row lights column 3, its second row
    // columns 2 and 3, which reach into the bottom band.
    board.SetText("1");
    board.Perform(Messages::WM_PAINT);
    EXPECT_EQ(Shown(board), Art({
                                "ByByByRyByByByBy",
                                "yyyyyyyyyyyyyyyy",
                                "yyyyRyRyyyyyyyyy",
                            }));
}

TEST(LedEdges, AScrolledBoardAtItsLastPositionShowsTheGridGoOnAtTheSamePitch)
{
    QvTest::TScrollerOnForm onForm;
    TLedScroller& board = onForm.Scroller();
    board.UseFont = false;
    board.SetColor(0x0000FFFF);
    board.SetBounds(0, 0, 7, 1);
    auto off = Picture({"Bb"});
    board.SetImageLedOff(off.get());
    board.SetBottomEdge(0);
    board.SetScrolled(true);
    // Pitch 3: the lead-in is 9 pixels, the digit's 18 end at 27, the strip is 32 wide and its last
    // cell is cut after 2 pixels. The window of position 9 runs from 27 to 34.
    board.SetText("1");
    ASSERT_EQ(board.GetScrollBitmap()->GetWidth(), 32);
    ASSERT_EQ(board.GetLastPosition(), 9);
    board.SetPosition(9);
    board.Perform(Messages::WM_PAINT);
    EXPECT_EQ(Shown(board), Art({"BbyBbyB"}));
}

TEST(LedEdges, AnEmptyStripLeavesTheWholeBoardToTheGrid)
{
    QvTest::TScrollerOnForm onForm;
    TLedScroller& board = onForm.Scroller();
    board.SetColor(0x0000FFFF);
    board.SetBounds(0, 0, 3, 1);
    // The size has rebuilt the strip: an empty text makes it 0 pixels wide, so all of the board is
    // the grid, here the board's colour alone, as there is no unlit picture yet.
    board.Perform(Messages::WM_PAINT);
    EXPECT_EQ(Shown(board), Art({"yyy"}));
}

}  // namespace
