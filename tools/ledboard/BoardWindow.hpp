#pragma once
// The board as a desktop window: the board follows the window's size, the title names the text,
// and keys steer the marquee.
#include "Board.hpp"

namespace Ledboard {

class TBoardWindow {
public:
    // Sets the title and the keys up; the marquee starts, when Scrolled is on, with Run.
    TBoardWindow(QuorventaTool::TBoard& board, const System::AnsiString& text);
    // Until q or the window's close button.
    void Run();

private:
    void KeyPressed(char key);

    QuorventaTool::TBoard& board_;
};

}  // namespace Ledboard
