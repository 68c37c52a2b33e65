#pragma once
// The LED board as an application builds it: a form with one TLedScroller on it, given its
// properties through the control's public interface. The form has the board's size and colour;
// the control holds the text's rows of LEDs, as wide as the form and centred in its height.
#include <memory>

#include <quorventa/Forms.hpp>
#include <quorventa/ledScroller.h>

#include "BoardSettings.hpp"

namespace QuorventaTool {

class TBoardForm;

class TBoard {
public:
    // Creates the form and the control on the active window backend, sets the properties and
    // sizes the board; Active is left off. A --height that cuts rows of the text off, and a text
    // whose strip would exceed the largest picture, raise EConvertError naming the option.
    explicit TBoard(const TBoardSettings& settings);
    ~TBoard();
    TBoard(const TBoard&) = delete;
    TBoard& operator=(const TBoard&) = delete;

    Forms::TForm& Form();
    Ledscroller::TLedScroller& Scroller() { return *scroller_; }
    int Width() const;
    int Height() const;
    int Interval() const { return scroller_->ScrollTimer.load(); }
    int LastPosition() const { return scroller_->GetLastPosition(); }
    // The first position that shows the text from the board's left edge, as a still board does.
    int TextPosition() const;
    // The whole board after the control has painted the window at position; valid until the
    // next call. A position outside 0..LastPosition() raises ERangeError naming it.
    Graphics::TPixelBuffer PaintPosition(int position);
    // Scrolling through the scroll thread, when Scrolled is on: Active comes after it.
    void Start();

private:
    void SetProperties(const TBoardSettings& settings);
    void SetSize(const TBoardSettings& settings);
    void CheckStrip(const TBoardSettings& settings) const;

    std::unique_ptr<TBoardForm> form_;
    // Owned by the form.
    Ledscroller::TLedScroller* scroller_ = nullptr;
    Graphics::TBitmap picture_;
};

}  // namespace QuorventaTool
