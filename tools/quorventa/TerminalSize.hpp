#pragma once
// The size of the terminal the command writes to, which sets the default board.
#include "BoardSettings.hpp"

namespace QuorventaTool {

struct TTerminalSize {
    int Columns = 80;
    int Rows = 24;
};

// The size of the terminal on the descriptor; 80 x 24 when it is no terminal.
TTerminalSize QueryTerminalSize(int fd);

// The board's room in the terminal: a pixel per column, and two pixel rows to a character cell, or
// one where each cell shows one LED.
inline TBoardArea BoardAreaOf(const TTerminalSize& terminal, bool ledPerCell)
{
    return {.Width = terminal.Columns,
            .Height = ledPerCell ? terminal.Rows : 2 * terminal.Rows,
            .Columns = 0,
            .FitsText = false,
            .PixelLeds = ledPerCell};
}

}  // namespace QuorventaTool
