#pragma once
// Shows windows in a character terminal with 24-bit colour: each cell is an upper half block whose
// foreground is the top pixel and whose background is the bottom one, so a cell holds two pixel
// rows. Only cells whose pixels changed since they were last written are sent again.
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
