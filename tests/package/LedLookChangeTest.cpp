// A change of look that cannot be built changes nothing: every setter, a new size, and a rebuild
// that fails after its strip was worked out.
#include <functional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "LedFixtures.hpp"
#include "ReportedErrors.hpp"
#include "Golden.hpp"

namespace {

using QvTest::PixelsOf;

using Graphics::TBitmap;
using Ledscroller::TLedScroller;
using QvTest::Picture;

// Everything a failed change must leave as it was.
struct TBoardState {
    std::string Text, NextText;
    int RepeatGap, BottomEdge, RightEdge, CellWidth, CellHeight, Position, LastPosition, StripWidth, StripHeight;
    bool Scrolled, TransparentBitmaps;
    std::string FontName;
    int FontHeight;
    std::vector<std::uint32_t> Strip, LedOn, LedOff;

    explicit TBoardState(const TLedScroller& board)
        : Text(board.GetText().str()),
          NextText(board.GetNextText().str()),
          RepeatGap(board.GetRepeatGap()),
          BottomEdge(board.GetBottomEdge()),
          RightEdge(board.GetRightEdge()),
          CellWidth(board.GetCellWidth()),
          CellHeight(board.GetCellHeight()),
          Position(board.GetPosition()),
          LastPosition(board.GetLastPosition()),
          StripWidth(board.GetScrollBitmap()->GetWidth()),
          StripHeight(board.GetScrollBitmap()->GetHeight()),
          Scrolled(board.GetScrolled()),
          TransparentBitmaps(board.GetTransparentBitmaps()),
          FontName(board.GetFont()->GetName().str()),
          FontHeight(board.GetFont()->GetHeight()),
          Strip(PixelsOf(*board.GetScrollBitmap())),
          LedOn(PixelsOf(*board.GetImageLedOn())),
          LedOff(PixelsOf(*board.GetImageLedOff()))
    {
    }
    bool operator==(const TBoardState&) const = default;
};

// A named dot-font board with a pitch of 5 (a 4 x 1 unlit LED), scrolled, at position 3.
void MakeBoard(TLedScroller& board)
{
    // The name comes back in the expected messages, which all begin with "TLedScroller 'Board'".
    board.SetName("Board");
    board.UseFont = false;
    // Both pictures are destroyed when this function returns, while the tests go on reading the
    // board's LED pictures and rebuilding its strip.
    auto off = Picture({"bbbb"});
    auto on = Picture({"R"});
    board.SetImageLedOff(off.get());
    board.SetImageLedOn(on.get());
    board.SetScrolled(true);
    board.SetText("12");
    // The position comes last because setting the text restarts it at 0. A value other than 0 is
    // needed so that a failed change which resets the position shows up in the comparison.
    board.SetPosition(3);
}

// A board whose height was changed without a window, so that no strip can be built for it.
void MakeTooTall(TLedScroller& board) { board.SetHeight(Graphics::MaxBitmapSide + 1); }

// One row of the table. Name becomes the end of the test's name, so it must be unique and made of
// letters, digits or underscores. Prepare may be null; it runs before the snapshot and has to
// succeed. Change is the step that must throw, and Message is compared as a whole, not in part.
struct TFailingChange {
    const char* Name;
    std::function<void(TLedScroller&)> Prepare;
    std::function<void(TLedScroller&)> Change;
    std::string Message;
};

// Built from the same constant as the height in MakeTooTall, so the expected text follows the
// limit if that changes. The cases that share it differ only in the setter that sets off the
// rebuild.
const std::string TooTall =
    "TLedScroller 'Board': the board is too tall for one strip: " + std::to_string(Graphics::MaxBitmapSide + 1) +
    " pixels; the most is " + std::to_string(Graphics::MaxBitmapSide);

class LedLookChange : public testing::TestWithParam<TFailingChange> {};

TEST_P(LedLookChange, RaisesInTheUsersTermsAndLeavesTheBoardAsItWas)
{
    const TFailingChange& change = GetParam();
    TLedScroller board(nullptr);
    MakeBoard(board);
    // Runs before the snapshot, because what it changes is meant to last: the comparison below is
    // with the prepared board, not with the one MakeBoard left.
    if (change.Prepare) change.Prepare(board);
    const TBoardState before(board);
    // The matcher calls the lambda itself and fails if nothing is thrown, if the type is another
    // one, or if the message differs in a single character.
    EXPECT_THAT([&] { change.Change(board); },
                testing::ThrowsMessage<Sysutils::EOutOfResources>(testing::StrEq(change.Message)));
    EXPECT_TRUE(TBoardState(board) == before);
}

INSTANTIATE_TEST_SUITE_P(
    EverySetter, LedLookChange,
    testing::Values(
        // A strip 24 pixels high may be 11184810 wide (1 GiB): scrolled, two boards of 100 pixels
        // leave 11184610. 400000 digits are 2400000 LED columns.
        TFailingChange{"Text", nullptr, [](TLedScroller& b) { b.SetText(std::string(400000, '1').c_str()); },
                       "TLedScroller 'Board': the text is too long for one strip: 2400000 LED columns of 5 pixels "
                       "make a strip of 12000000 pixels; the most is 11184610"},
        TFailingChange{"ReplaceText", nullptr, [](TLedScroller& b) { b.ReplaceText(std::string(400000, '1').c_str()); },
                       "TLedScroller 'Board': the text is too long for one strip: 2400000 LED columns of 5 pixels "
                       "make a strip of 12000000 pixels; the most is 11184610"},
        // The board does not scroll (Active is off), so the next text applies at once.
        TFailingChange{"NextText", nullptr, [](TLedScroller& b) { b.SetNextText(std::string(400000, '1').c_str()); },
                       "TLedScroller 'Board': the text is too long for one strip: 2400000 LED columns of 5 pixels "
                       "make a strip of 12000000 pixels; the most is 11184610"},
        // A ticker's strip holds its text, its gap and one board: 100 pixels.
        TFailingChange{"RepeatGap", nullptr, [](TLedScroller& b) { b.SetRepeatGap(3000000); },
                       "TLedScroller 'Board': the repeat gap of 3000000 LED columns of 5 pixels takes 15000100 "
                       "pixels of strip besides the text; the most is 11184810"},
        TFailingChange{"TextOfATicker", [](TLedScroller& b) { b.SetRepeatGap(0); },
                       [](TLedScroller& b) { b.SetText(std::string(400000, '1').c_str()); },
                       "TLedScroller 'Board': the text is too long for one strip: 2400000 LED columns of 5 pixels "
                       "make a strip of 12000000 pixels; the most is 11184710"},
        TFailingChange{"RightEdge", nullptr, [](TLedScroller& b) { b.SetRightEdge(1000000); },
                       "TLedScroller 'Board': the right edge of 1000000 pixels makes the LEDs too wide for one strip: "
                       "12 LED columns of 1000004 pixels make a strip of 12000048 pixels; the most is 11184610"},
        TFailingChange{"ImageLedOff", nullptr,
                       [](TLedScroller& b) {
                           TBitmap wide;
                           wide.SetSize(1000000, 1);
                           b.SetImageLedOff(&wide);
                       },
                       "TLedScroller 'Board': the unlit LED picture, 1000000 pixels wide, makes the LEDs too wide for "
                       "one strip: 12 LED columns of 1000001 pixels make a strip of 12000012 pixels; the most is "
                       "11184610"},
        // Two pixels high, a strip may be a picture's whole side, 16777216 pixels. Unscrolled, 156000
        // LED columns of 5 pixels fit; with two boards of 8000000 pixels of margin they do not.
        TFailingChange{"Scrolled",
                       [](TLedScroller& b) {
                           b.SetScrolled(false);
                           b.SetHeight(2);
                           b.SetWidth(8000000);
                           b.SetText(std::string(26000, '1').c_str());
                       },
                       [](TLedScroller& b) { b.SetScrolled(true); },
                       "TLedScroller 'Board': the text is too long for one strip: 156000 LED columns of 5 pixels "
                       "make a strip of 780000 pixels; the most is 777216"},
        TFailingChange{"BoardTooWideToScroll", [](TLedScroller& b) { b.SetWidth(6000000); },
                       [](TLedScroller& b) { b.SetText("1"); },
                       "TLedScroller 'Board': the board is too wide to scroll: a board of 6000000 pixels scrolls "
                       "over 12000000 pixels of strip besides its text; the most is 11184810"},
        TFailingChange{"BottomEdge", MakeTooTall, [](TLedScroller& b) { b.SetBottomEdge(3); }, TooTall},
        TFailingChange{"ImageLedOn", MakeTooTall,
                       [](TLedScroller& b) {
                           auto on = Picture({"y"});
                           b.SetImageLedOn(on.get());
                       },
                       TooTall},
        TFailingChange{"NullImageLedOff", MakeTooTall, [](TLedScroller& b) { b.SetImageLedOff(nullptr); }, TooTall},
        TFailingChange{"TransparentBitmaps", MakeTooTall, [](TLedScroller& b) { b.SetTransparentBitmaps(true); },
                       TooTall},
        TFailingChange{"Font", MakeTooTall,
                       [](TLedScroller& b) {
                           Graphics::TFont font;
                           font.SetName("DejaVu Serif");
                           b.SetFont(&font);
                       },
                       TooTall},
        TFailingChange{"Rebuild", MakeTooTall, [](TLedScroller& b) { b.RenderScrollBitmap(); }, TooTall}),
    [](const testing::TestParamInfo<TFailingChange>& param) { return std::string(param.param.Name); });

// In font mode the glyphs' size decides: the same text in a font five times as large is five
// times as many LED columns. Two pixels high, the strip may be a picture's whole side.
TEST(LedLookChangeFont, ALargerFontThatMakesTheTextTooLongChangesNothing)
{
    TLedScroller board(nullptr);
    board.SetName("Board");
    // Set before the text, since a lower strip may be wider: at a height of 2 the limit is the
    // full side of a picture.
    board.SetHeight(2);
    board.SetRightEdge(21);
    board.SetText(std::string(30000, 'W').c_str());
    // The board is not scrolled, so the strip has no margins and its width divided by the pitch is
    // the number of LED columns in the text.
    const std::int64_t columns = board.GetScrollBitmap()->GetWidth() / board.GetCellWidth();
    // The two assertions guard the test's own premise, as glyph widths depend on the font in use.
    // With a side of 16777216 pixels the text must have from 159784 to 798915 columns: few enough
    // to fit now, and too many once there are five times as many.
    ASSERT_LT(columns * 21, Graphics::MaxBitmapSide);
    ASSERT_GT(columns * 5 * 21, Graphics::MaxBitmapSide);
    const TBoardState before(board);
    Graphics::TFont large;
    large.Assign(board.GetFont());
    // Multiplying the height keeps its sign, so the font grows whichever way its height is
    // expressed.
    large.SetHeight(board.GetFont()->GetHeight() * 5);
    // Only the fixed parts of the message are matched, because the column count depends on the
    // glyphs.
    EXPECT_THAT([&] { board.SetFont(&large); },
                testing::ThrowsMessage<Sysutils::EOutOfResources>(testing::AllOf(
                    testing::StartsWith("TLedScroller 'Board': the text is too long for one strip: "),
                    testing::HasSubstr(" LED columns of 21 pixels make a strip of "),
                    testing::EndsWith(" pixels; the most is " + std::to_string(Graphics::MaxBitmapSide)))));
    EXPECT_TRUE(TBoardState(board) == before);
    // The canvas has a font of its own that the snapshot does not hold, so it is checked
    // separately: it must not keep the large font after the refusal.
    EXPECT_EQ(board.GetCanvas()->GetFont()->GetHeight(), before.FontHeight);
}

// A control whose rebuild fails at its very end, once: after the strip was worked out and drawn.
class TFailingOnce : public TLedScroller {
public:
    using TLedScroller::TLedScroller;
    void Invalidate() override
    {
        // The flag is cleared before the throw, so just one call fails and any later one, even
        // during the same change, reaches the base class.
        if (failNext_) {
            failNext_ = false;
            throw Sysutils::EInvalidOperation("the screen went away");
        }
        TLedScroller::Invalidate();
    }
    void FailNextInvalidate() { failNext_ = true; }

private:
    // Needs its initialiser here, because the constructors are inherited and none of them sets it.
    bool failNext_ = false;
};

TEST(LedLookChangeLate, ARebuildThatFailsAfterItsPlanPutsTheOldLookBack)
{
    const std::vector<std::pair<const char*, std::function<void(TLedScroller&)>>> changes{
        {"Text", [](TLedScroller& b) { b.SetText("345"); }},
        {"RightEdge", [](TLedScroller& b) { b.SetRightEdge(3); }},
        {"ImageLedOff", [](TLedScroller& b) { b.SetImageLedOff(nullptr); }},
        {"Scrolled", [](TLedScroller& b) { b.SetScrolled(false); }},
        {"ReplaceText", [](TLedScroller& b) { b.ReplaceText("345"); }},
        // A strip of the same size is written over where it is: its old look is drawn again.
        {"ReplaceText of the same length", [](TLedScroller& b) { b.ReplaceText("34"); }},
        {"Text of the same length", [](TLedScroller& b) { b.SetText("89"); }},
        {"RepeatGap", [](TLedScroller& b) { b.SetRepeatGap(2); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        TFailingOnce board(nullptr);
        MakeBoard(board);
        const TBoardState before(board);
        board.FailNextInvalidate();
        EXPECT_THROW(change(board), Sysutils::EInvalidOperation);
        EXPECT_TRUE(TBoardState(board) == before);
    }
}

TEST(LedLookChangeLate, AFirstRebuildThatFailsLeavesNoStrip)
{
    TFailingOnce board(nullptr);
    // Armed before any text or picture is set, so there is no earlier strip to return to: the cell
    // size must be 0 and the strip and text empty again.
    board.FailNextInvalidate();
    EXPECT_THROW(board.SetText("1"), Sysutils::EInvalidOperation);
    EXPECT_EQ(board.GetCellWidth(), 0);
    EXPECT_EQ(board.GetCellHeight(), 0);
    EXPECT_TRUE(board.GetScrollBitmap()->GetEmpty());
    EXPECT_TRUE(board.GetText().IsEmpty());
}

// A size the strip cannot be built for keeps the old strip and position, and says why through
// the application's handler: the size itself has changed.
TEST(LedLookChangeSize, ASizeThatCannotBeBuiltKeepsTheStripAndIsReported)
{
    const QvTest::TReportedErrors reported;
    {
        QvTest::TScrollerOnForm onForm;
        TLedScroller& board = onForm.Scroller();
        MakeBoard(board);
        const TBoardState before(board);
        board.SetBounds(0, 0, 9000000, 2);
        EXPECT_EQ(board.GetWidth(), 9000000);
        EXPECT_TRUE(TBoardState(board) == before);
        EXPECT_EQ(
            reported.Messages(),
            std::vector<std::string>{"TLedScroller 'Board': the board is too wide to scroll: a board of 9000000 pixels "
                                     "scrolls over 18000000 pixels of strip besides its text; the most is 16777216"});
        board.SetBounds(0, 0, 120, 24);
        EXPECT_EQ(board.GetPosition(), 0);
        EXPECT_EQ(board.GetScrollBitmap()->GetWidth(), 60 + 240);
    }
}

}  // namespace

// A dot-font board of 2 x 1 pixels with LEDs of 1 x 1 pixel 99999 pixels apart, showing "8" at
// position 3: its strip is 600000 x 1 pixels, 2.4 MB.
void MakeWideBoard(TLedScroller& board)
{
    board.UseFont = false;
    auto led = Picture({"R"});
    board.SetImageLedOff(led.get());
    board.SetImageLedOn(led.get());
    board.SetBounds(0, 0, 2, 1);
    board.SetBottomEdge(0);
    board.SetRightEdge(99999);
    board.SetText("8");
    board.SetPosition(3);
}

// A budget that refuses the new strip's unlit column, once the 24 MB strip is taken, leaves the
// old look whole: values, strip and position.
TEST(LedLookChangeBudget, AStripThatDoesNotFitLeavesTheOldStripAndPosition)
{
    TLedScroller board(nullptr);
    MakeWideBoard(board);
    const TBoardState before(board);
    const Graphics::TPixelBudget budget(25000000);
    EXPECT_THROW(board.SetRightEdge(999999), Sysutils::EOutOfResources);
    EXPECT_TRUE(TBoardState(board) == before);
    EXPECT_EQ(board.GetLastPosition(), before.LastPosition);
    EXPECT_EQ(board.GetPosition(), 3);
}
