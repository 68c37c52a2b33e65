#pragma once
// The LED board as an application builds it: a form with a TLedScroller for each line of the
// board (one unless --lines), given its properties through the control's public interface. The
// form has the board's size and colour; each control holds its text's rows of LEDs, as wide as the
// form and centred in its share of the form's height.
#include <memory>
#include <vector>

#include <quorventa/Forms.hpp>
#include <quorventa/ledScroller.h>

#include "BoardSettings.hpp"

namespace QuorventaTool {

class TBoardForm;

class TBoard {
public:
    // Creates the form and the controls on the active window backend, sets the properties and
    // sizes the board; Active is left off. A --height that cuts rows of the text off, and a text
    // whose strip would exceed the largest picture, raise EConvertError naming the option. The
    // settings must outlive the board.
    explicit TBoard(const TBoardSettings& settings);
    ~TBoard();
    TBoard(const TBoard&) = delete;
    TBoard& operator=(const TBoard&) = delete;

    Forms::TForm& Form();
    // The first line's control; Scrollers() holds them all, top to bottom.
    Ledscroller::TLedScroller& Scroller() { return *scrollers_.front(); }
    const std::vector<Ledscroller::TLedScroller*>& Scrollers() const { return scrollers_; }
    int Width() const;
    int Height() const;
    int Interval() const { return scrollers_.front()->ScrollTimer.load(); }
    // The longest line's last position.
    int LastPosition() const;
    // The whole board after the controls have painted the window at position; valid until the
    // next call. A position outside 0..the last position of a line raises ERangeError naming it.
    Graphics::TPixelBuffer PaintPosition(int position);
    // Each line where its text starts at the left edge.
    Graphics::TPixelBuffer PaintTextPosition();
    // Frame of the longest line's cycle: each shorter line goes round its own cycle meanwhile.
    Graphics::TPixelBuffer PaintFrame(int frame);
    // The board as its controls paint it now, wherever they are; valid until the next call.
    Graphics::TBitmap& Picture();
    // Scrolling through the scroll threads, when Scrolled is on: Active comes after it.
    void Start();

    // New texts from outside, a line's each: a scrolled line takes its text at the end of its
    // pass, a still one at once; Replace keeps each line's position. Lines past the board's are
    // joined to its last, missing ones are empty. A text whose strip cannot be made raises
    // EConvertError naming option, and no line changes.
    enum class TTextChange { Next, Replace };
    void ChangeTexts(const std::vector<System::AnsiString>& lines, TTextChange change, const std::string& option);

private:
    void SetProperties(Ledscroller::TLedScroller& scroller, const TBoardSettings& settings);
    void SetSize(const TBoardSettings& settings);
    void CheckStrip(const std::string& option, const System::AnsiString& text, std::int64_t textLedColumns) const;
    Graphics::TPixelBuffer Snapshot();

    const TBoardSettings& settings_;
    std::unique_ptr<TBoardForm> form_;
    // Owned by the form.
    std::vector<Ledscroller::TLedScroller*> scrollers_;
    Graphics::TBitmap picture_;
};

}  // namespace QuorventaTool
