#pragma once
// The size of the terminal the command writes to, which sets the default board.
namespace QuorventaTool {

struct TTerminalSize {
    int Columns = 80;
    int Rows = 24;
};

// The size of the terminal on the descriptor; 80 x 24 when it is no terminal.
TTerminalSize QueryTerminalSize(int fd);

}  // namespace QuorventaTool
