/*
 * Ties the keyboard to a board shown in a form. The constructor installs the key handler, and Run
 * then starts the board and enters the application's loop; each key press goes through KeyPressed,
 * which steers the scroller or closes the form.
 */
#include "BoardWindow.hpp"

#include <algorithm>

#include "BoardOptions.hpp"

namespace Ledboard {

TBoardWindow::TBoardWindow(QuorventaTool::TBoard& board, const System::AnsiString& text) : board_(board)
{
    Forms::TForm& form = board_.Form();
    form.SetCaption(text + " - ledboard");
    // The handler keeps this pointer, so the window must outlive the form's key events.
    form.OnKeyPress = [this](char key) { KeyPressed(key); };
    board_.Scroller().SetAlign(Controls::alClient);
}

void TBoardWindow::Run()
{
    board_.Start();
    Forms::Application->Run();
}

void TBoardWindow::KeyPressed(char key)
{
    Ledscroller::TLedScroller& scroller = board_.Scroller();
    switch (key) {
    case ' ':
        scroller.SetActive(!scroller.GetActive());
        break;
    case '+':
    case '-':
        ChangeInterval(key == '+');
        break;
    case 'q':
    case 'Q':
        board_.Form().Close();
        break;
    }
}

// A fifth of the interval each way, so that the keys feel alike at every speed.
void TBoardWindow::ChangeInterval(bool faster)
{
    std::atomic<int>& interval = board_.Scroller().ScrollTimer;
    const int now = interval.load();
    // 100 becomes 80 or 121; the + 1 lets an interval below 5 grow too.
    interval = faster ? now - (now + 4) / 5 : std::min(QuorventaTool::MaxInterval, now + now / 5 + 1);
}

}  // namespace Ledboard
