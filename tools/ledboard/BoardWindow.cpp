/*
 * Connects a board's form to the keyboard, then starts the board and stays in the application's
 * loop.
 */
#include "BoardWindow.hpp"

#include "MarqueeKeys.hpp"

namespace Ledboard {

TBoardWindow::TBoardWindow(QuorventaTool::TBoard& board, const System::AnsiString& text) : board_(board)
{
    Forms::TForm& form = board_.Form();
    form.SetCaption(text + " - ledboard");
    // The handler keeps this, so the window must stay in place while keys can arrive.
    form.OnKeyPress = [this](char key) { KeyPressed(key); };
}

void TBoardWindow::Run()
{
    board_.Start();
    Forms::Application->Run();
}

void TBoardWindow::KeyPressed(char key)
{
    if (QuorventaTool::SteerMarquee(board_.Scrollers(), key)) return;
    if (key == 'q' || key == 'Q') board_.Form().Close();
}

}  // namespace Ledboard
