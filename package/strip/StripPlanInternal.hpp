// Internal to the package: not installed.
#pragma once
// The strip a rebuild is going to make, worked out from a look before anything is stored or
// drawn: a look whose strip cannot be made is refused while the control is still as it was.
#include <cstdint>
#include <functional>
#include <string>

#include <quorventa/Graphics.hpp>

namespace Ledscroller {

// Edges, sizes and steps may be any int: their sums and products are worked out in 64 bits, so
// that nothing wraps before the bitmap's limits and the clipping see it.
using TPixels = std::int64_t;

// What a rebuild draws from, besides the control's size, Color and glyph source. The objects
// are the control's own, or the ones a setter is about to copy into them.
struct TLook {
    Graphics::TFont* Font;
    Graphics::TBitmap* LedOn;
    Graphics::TBitmap* LedOff;
    int BottomEdge;
    int RightEdge;
    bool Scrolled;
    int RepeatGap;
    System::AnsiString Text;
    bool TransparentBitmaps;
};

// The board the strip is made for.
struct TBoard {
    int Width;
    int Height;
    bool UseFont;
    // The control, as error messages name it: asked for only when one is raised.
    std::function<std::string()> Name;
    // In font mode, where the text is measured and its ink taken: the canvas of an empty picture
    // the control keeps, which the plan gives the look's font.
    Graphics::TCanvas* TextCanvas;
};

struct TStripPlan {
    int CellWidth = 1;
    int CellHeight = 1;
    // The message's LED columns and rows: its picture's size, or the dot font's cells.
    TPixels GlyphColumns = 0;
    TPixels GlyphRows = 0;
    // The x of the message's first LED column, and the x just past its last lit pixels.
    TPixels Start = 0;
    TPixels MessageEnd = 0;
    int Width = 0;
    int Height = 0;
    // The unlit grid the board shows where its window reaches past the strip's end, and the
    // column of unlit LEDs stamped across it and across the strip.
    int EdgeWidth = 0;
    int ColumnWidth = 0;
    // Whether the strip's first EdgeWidth pixels are that grid alone, left of the message, so
    // that the board shows them there rather than from a grid of its own.
    bool EdgeInStrip = false;
    // A ticker's cycle, the message's LED columns and its gap; 0 for a strip of a single pass. The
    // ticker's strip repeats the message from its first LED column on, LeadColumns in, where
    // position 0's window starts: the columns before hold what reaches into that window from the
    // left, as it does into every later one.
    TPixels RepeatColumns = 0;
    TPixels LeadColumns = 0;
};

// Raises EOutOfResources naming the board and, in the user's terms, what is too large when the
// strip or the text picture would exceed the bitmap limits; tooLong says what makes the strip
// too wide ("the text is too long").
TStripPlan PlanStrip(const TLook& look, const TBoard& board, const std::string& tooLong);

}  // namespace Ledscroller
