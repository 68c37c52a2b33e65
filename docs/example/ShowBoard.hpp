#pragma once
#include <quorventa/Forms.hpp>
#include <quorventa/ledScroller.h>

inline Ledscroller::TLedScroller* ShowBoard(Forms::TForm& form)
{
    auto* board = new Ledscroller::TLedScroller(&form);  // the form owns and frees it
    board->SetParent(&form);
    board->SetBounds(8, 8, 320, 40);
    board->SetText("Hello, world");
    board->ScrollTimer = 50;   // milliseconds between steps
    board->SetScrolled(true);  // lay the strip out for scrolling...
    board->SetActive(true);    // ...then start the marquee
    return board;
}
