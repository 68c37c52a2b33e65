#pragma once
// Shows windows in a character terminal with 24-bit colour: each cell shows two pixel rows, the top
// pixel over the bottom one, as an upper half block (or a lower one with the colours swapped, or a
// full block where both are alike, whichever needs the fewest colour changes), or one pixel as a
// dot (TCellShape::Dots). Only cells
// whose pixels changed since they were last written are sent again, and the cursor is moved only
// past cells left as they are. A row of a window that reaches the terminal's right edge and shows
// what it showed moved to the left, as a marquee's does, is moved by the terminal (deleting cells
// at the row's start) before the cells still different are written.
//
// A terminal is one screen with no desktop: top-level windows (forms) are kept in memory only, and
// every child window is shown centred on the terminal, or from its top-left corner on where it is
// larger; cells beyond the terminal are not written. A window that changes size is blanked at its
// old place first. Setting the terminal up (raw mode, alternate screen, cursor) is the caller's
// business; the backend writes cells and colours only.
#include <cstdint>
#include <memory>

#include <quorventa/Windows.hpp>

namespace Terminal {

// How a cell shows the window's pixels.
enum class TCellShape {
    // Two pixels, one above the other, as half blocks.
    HalfBlocks,
    // One pixel, as a round dot ("\u25CF") in its colour on the layout's DotBackground, or as a
    // blank of that colour where the pixel has it: a board of one-pixel LEDs shows an LED a cell,
    // round on the board's colour.
    Dots,
};

// The pixel rows of a window that one cell shows.
inline int PixelRowsPerCell(TCellShape shape) { return shape == TCellShape::Dots ? 1 : 2; }

struct TTerminalLayout {
    // Where the cells go; the backend writes to it but never closes it.
    int OutputFd = 1;
    // The terminal's size in cells.
    int Columns = 80;
    int Rows = 24;
    TCellShape Shape = TCellShape::HalfBlocks;
    // The colour behind the dots, 0x00BBGGRR.
    std::uint32_t DotBackground = 0;
};

// A layout without a single cell raises ERangeError naming its size.
PACKAGE std::unique_ptr<Windows::TWindowBackend> CreateBackend(const TTerminalLayout& layout);

}  // namespace Terminal
