#pragma once
// Shows windows in a character terminal with 24-bit colour: each cell shows two pixel rows, the top
// pixel over the bottom one, as an upper half block (or a lower one with the colours swapped, or a
// full block where both are alike, whichever needs the fewest colour changes). Only cells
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
#include <memory>

#include <quorventa/Windows.hpp>

namespace Terminal {

struct TTerminalLayout {
    // Where the cells go; the backend writes to it but never closes it.
    int OutputFd = 1;
    // The terminal's size in cells.
    int Columns = 80;
    int Rows = 24;
};

// A layout without a single cell raises ERangeError naming its size.
PACKAGE std::unique_ptr<Windows::TWindowBackend> CreateBackend(const TTerminalLayout& layout);

}  // namespace Terminal
