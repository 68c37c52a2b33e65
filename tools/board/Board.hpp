#pragma once
// The LED board as an application builds it: a form with one TLedScroller on it, given its
// properties through the control's public interface.
#include <memory>

#include <quorventa/Forms.hpp>
#include <quorventa/ledScroller.h>

#include "BoardSettings.hpp"

namespace QuorventaTool {

class TBoard {
public:
    // Creates the form and the control on the active window backend, sets the properties and
    // sizes the board; Scrolled is set last, and Active is left off. A board or strip beyond the
    // largest picture raises an error naming the options it comes from.
    explicit TBoard(const TBoardSettings& settings);
    ~TBoard();
    TBoard(const TBoard&) = delete;
    TBoard& operator=(const TBoard&) = delete;

    Forms::TForm& Form() { return *form_; }
    Ledscroller::TLedScroller& Scroller() { return *scroller_; }
    int Width() const { return scroller_->GetWidth(); }
    int Height() const { return scroller_->GetHeight(); }
    int Interval() const { return scroller_->ScrollTimer.load(); }
    int LastPosition() const { return scroller_->GetLastPosition(); }
    // The control's window after it has painted the window at position; valid until the next call.
    // A position outside 0..LastPosition() raises ERangeError naming it.
    Graphics::TPixelBuffer PaintPosition(int position);
    // Scrolling through the scroll thread, when Scrolled is on: Active comes after it.
    void Start();

private:
    void SetProperties(const TBoardSettings& settings);
    void SetSize(const TBoardSettings& settings);

    std::unique_ptr<Forms::TForm> form_;
    // Owned by the form.
    Ledscroller::TLedScroller* scroller_ = nullptr;
};

}  // namespace QuorventaTool
