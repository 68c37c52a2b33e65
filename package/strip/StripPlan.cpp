#include "StripPlanInternal.hpp"

#include <algorithm>
#include <limits>

#include <quorventa/ledScroller.h>

namespace Ledscroller {

namespace {

using Graphics::MaxBitmapPixels;
using Graphics::MaxBitmapSide;

// An LED picture's side plus its edge; a pitch below 1 would make the grid run backwards or
// divide by zero, so it counts as 1.
int Pitch(int pictureSide, int edge)
{
    const TPixels pitch = TPixels{pictureSide} + edge;
    return pitch < 1 ? 1 : static_cast<int>(std::min<TPixels>(pitch, std::numeric_limits<int>::max()));
}

// The widest picture of this height that the bitmap limits allow.
TPixels WidestPicture(TPixels height)
{
    return height == 0 ? MaxBitmapSide : std::min<TPixels>(MaxBitmapSide, MaxBitmapPixels / height);
}

// "1 pixel", "3 pixels".
std::string Count(TPixels count, const std::string& noun)
{
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

[[noreturn]] void Refuse(const TBoard& board, const std::string& what)
{
    throw Sysutils::EOutOfResources(board.Name() + ": " + what);
}

void MeasureGlyphs(TStripPlan& plan, const TLook& look, const TBoard& board)
{
    if (!board.UseFont) {
        plan.GlyphColumns = TPixels{DotFontColumns} * static_cast<TPixels>(System::CharacterCount(look.Text));
        plan.GlyphRows = DotFontRows;
        return;
    }
    board.TextCanvas->GetFont()->Assign(look.Font);
    const Classes::TPoint extent = board.TextCanvas->TextExtent(look.Text);
    plan.GlyphColumns = extent.X;
    plan.GlyphRows = extent.Y;
}

// A strip laid out for scrolling also holds two board widths of unlit LEDs, so the most for the
// text is what they leave.
void CheckStrip(const TStripPlan& plan, const TBoard& board, TPixels margins, const std::string& tooLong)
{
    if (board.Height > MaxBitmapSide)
        Refuse(board, "the board is too tall for one strip: " + Count(board.Height, "pixel") + "; the most is " +
                          std::to_string(MaxBitmapSide));
    const TPixels most = WidestPicture(board.Height);
    if (margins > most)
        Refuse(board, "the board is too wide to scroll: a board of " + Count(board.Width, "pixel") + " scrolls over " +
                          Count(margins, "pixel") + " of strip besides its text; the most is " + std::to_string(most));
    const TPixels text = plan.GlyphColumns * plan.CellWidth;
    if (text > most - margins)
        Refuse(board, tooLong + " for one strip: " + Count(plan.GlyphColumns, "LED column") + " of " +
                          Count(plan.CellWidth, "pixel") + (plan.GlyphColumns == 1 ? " makes" : " make") +
                          " a strip of " + Count(text, "pixel") + "; the most is " + std::to_string(most - margins));
}

void CheckTextPicture(const TStripPlan& plan, const TBoard& board)
{
    if (plan.GlyphRows > MaxBitmapSide)
        Refuse(board, "the text is too tall to draw in its font: " + Count(plan.GlyphRows, "pixel") + "; the most is " +
                          std::to_string(MaxBitmapSide));
    const TPixels most = WidestPicture(plan.GlyphRows);
    if (plan.GlyphColumns > most)
        Refuse(board, "the text is too long to draw in its font: " + Count(plan.GlyphColumns, "pixel") + " at " +
                          Count(plan.GlyphRows, "pixel") + " high; the most is " + std::to_string(most));
}

}  // namespace

// The message and its gap again and again, from LeadColumns in: as long as one cycle, the columns
// before it, and a board's width, so that every position's window lies on the strip.
void PlanTicker(TStripPlan& plan, const TLook& look, const TBoard& board, TPixels overhang, const std::string& tooLong)
{
    plan.RepeatColumns = plan.GlyphColumns + look.RepeatGap;
    plan.LeadColumns = (overhang + plan.CellWidth - 1) / plan.CellWidth;
    const TPixels gap = (TPixels{look.RepeatGap} + plan.LeadColumns) * plan.CellWidth + board.Width;
    const TPixels most = WidestPicture(board.Height);
    if (gap > most)
        Refuse(board, "the repeat gap of " + Count(look.RepeatGap, "LED column") + " of " +
                          Count(plan.CellWidth, "pixel") + " takes " + Count(gap, "pixel") +
                          " of strip besides the text; the most is " + std::to_string(most));
    CheckStrip(plan, board, gap, tooLong);
    plan.Start = 0;
    plan.MessageEnd = plan.LeadColumns * plan.CellWidth + plan.GlyphColumns * plan.CellWidth + overhang;
    plan.Width = static_cast<int>(plan.GlyphColumns * plan.CellWidth + gap);
}

TStripPlan PlanStrip(const TLook& look, const TBoard& board, const std::string& tooLong)
{
    TStripPlan plan;
    plan.CellWidth = Pitch(look.LedOff->GetWidth(), look.RightEdge);
    plan.CellHeight = Pitch(look.LedOff->GetHeight(), look.BottomEdge);
    MeasureGlyphs(plan, look, board);
    const TPixels width = board.Width;
    // A lit LED wider than the pitch reaches past its cell.
    const TPixels overhang = plan.GlyphColumns > 0 ? std::max(0, look.LedOn->GetWidth() - plan.CellWidth) : 0;
    if (look.Scrolled && look.RepeatGap >= 0 && plan.GlyphColumns + look.RepeatGap > 0) {
        PlanTicker(plan, look, board, overhang, tooLong);
    } else {
        const TPixels margins = look.Scrolled ? 2 * width : 0;
        CheckStrip(plan, board, margins, tooLong);
        // Scrolled, the text starts at the first multiple of the pitch past the board's width, so
        // that position 0 shows none of it.
        plan.Start = look.Scrolled ? width + plan.CellWidth - width % plan.CellWidth : 0;
        plan.MessageEnd = plan.Start + plan.GlyphColumns * plan.CellWidth + overhang;
        plan.Width = static_cast<int>(plan.GlyphColumns * plan.CellWidth + margins);
    }
    if (board.UseFont) CheckTextPicture(plan, board);
    plan.Height = board.Height;
    plan.EdgeWidth = static_cast<int>(std::min(width, WidestPicture(board.Height)));
    plan.ColumnWidth = std::min(plan.CellWidth, std::max(plan.Width, plan.EdgeWidth));
    plan.EdgeInStrip = plan.Start >= plan.EdgeWidth && plan.Width >= plan.EdgeWidth;
    return plan;
}

}  // namespace Ledscroller
