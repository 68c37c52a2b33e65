/*
 * Lays out one LED scroller for each line of text on a form, and paints the form into pictures or
 * sets the scrollers running. Construction has a fixed order: properties give the LED pitch, the
 * pitch gives the form's size, the size places the rows, and the texts are checked and set last.
 * The board and its form keep pointers to the same scrollers under the same index, so a line's
 * number means the same in both. Painting first moves the scrollers to a position and then takes a
 * snapshot of the whole form.
 */
#include "Board.hpp"

#include <algorithm>
#include <cstdint>
#include <string>

#include "OptionErrors.hpp"

namespace QuorventaTool {

// Gives each line's control an equal share of the form's height, its rows in the middle of it at
// the form's width, whatever size the options or the desktop give the form. A centred line starts
// whole LED columns in, after a control without text, so that the unlit grid runs on unbroken.
class TBoardForm final : public Forms::TForm {
public:
    // The pointers are borrowed: the form places these controls through them and deletes nothing
    // by them.
    struct TLine {
        Ledscroller::TLedScroller* Scroller = nullptr;
        // Null unless the board is centred.
        Ledscroller::TLedScroller* Margin = nullptr;
        std::int64_t TextLedColumns = 0;
    };

    TBoardForm() : Forms::TForm(nullptr) {}

    void PlaceRows(std::vector<TLine> lines, int rowsHeight)
    {
        // Until this call there are no lines, so size changes before it place nothing; the
        // explicit Place makes up for them.
        lines_ = std::move(lines);
        rowsHeight_ = rowsHeight;
        Place();
    }

    void SetTextLedColumns(std::size_t line, std::int64_t columns)
    {
        // The index is not checked: it must be below the number of lines given to PlaceRows. A new
        // text width moves a centred line, hence the new placing.
        lines_[line].TextLedColumns = columns;
        Place();
    }

protected:
    void BoundsChanged(bool sizeChanged) override
    {
        Forms::TForm::BoundsChanged(sizeChanged);
        // The controls' bounds are relative to the form, so a mere move leaves them right.
        if (sizeChanged) Place();
    }

private:
    void Place()
    {
        // Setting the size comes before the lines are known, and the division below would then be
        // by zero.
        if (lines_.empty()) return;
        const int lineHeight = GetHeight() / static_cast<int>(lines_.size());
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            // On a form 100 high with two lines and rows 30 high, each share is 50 and the tops
            // are 10 and 60. Pixels left over by the division stay free at the bottom.
            const int top = static_cast<int>(i) * lineHeight + (lineHeight - rowsHeight_) / 2;
            const int left = Indent(lines_[i]);
            // The margin ends where the scroller begins, so the two fill the width without gap or
            // overlap.
            if (lines_[i].Margin) lines_[i].Margin->SetBounds(0, top, left, rowsHeight_);
            lines_[i].Scroller->SetBounds(left, top, GetWidth() - left, rowsHeight_);
        }
    }

    int Indent(const TLine& line) const
    {
        if (!line.Margin) return 0;
        const std::int64_t cellWidth = line.Scroller->GetCellWidth();
        // At a width of 100 and cells of 8, 12 whole columns fit; a text of 7 leaves 5 spare, of
        // which 2 go to the left, an indent of 16 pixels. A text wider than the board gives a
        // negative spare, which is held to 0 below.
        const std::int64_t spare = GetWidth() / std::max<std::int64_t>(1, cellWidth) - line.TextLedColumns;
        return static_cast<int>(std::max<std::int64_t>(0, spare / 2) * cellWidth);
    }

    std::vector<TLine> lines_;
    int rowsHeight_ = 0;
};

namespace {

std::string PixelSize(std::int64_t width, std::int64_t height)
{
    return std::to_string(width) + " x " + std::to_string(height) + " pixels";
}

// Where the board's width and height come from, as the user gave them.
std::string WidthSource(const TBoardSettings& settings)
{
    // The order must follow the choice in SetSize, where the width in pixels also wins over the
    // columns; otherwise an error would name the wrong option.
    if (settings.Width) return "--width " + std::to_string(*settings.Width);
    if (settings.Columns) return "--columns " + std::to_string(*settings.Columns);
    return "the default width";
}

std::string HeightSource(const TBoardSettings& settings)
{
    return settings.Height ? "--height " + std::to_string(*settings.Height) : "the text's height in LEDs";
}

System::AnsiString JoinedFrom(const std::vector<System::AnsiString>& lines, std::size_t first)
{
    System::AnsiString text;
    for (std::size_t i = first; i < lines.size(); ++i) {
        if (i > first) text += " ";
        text += lines[i];
    }
    return text;
}

// The line's share of the new texts: the last line takes every line left over.
System::AnsiString TextOfLine(const std::vector<System::AnsiString>& lines, std::size_t line, std::size_t lineCount)
{
    // With texts a, b, c on two lines, the first shows "a" and the last "b c". Lines beyond the
    // texts given become empty.
    if (line + 1 == lineCount) return JoinedFrom(lines, line);
    return line < lines.size() ? lines[line] : System::AnsiString();
}

// The first position that shows the text from the board's left edge, as a still board does.
int TextPosition(const Ledscroller::TLedScroller& scroller)
{
    // A still line has its text at position 0. For a scrolling one 100 pixels wide with cells of
    // 8, the result is 100 / 8 + 1 = 13, or the last position if that is lower.
    if (!scroller.GetScrolled()) return 0;
    // The scrolling strip leads in with the board's width, rounded up to a whole LED column past it.
    return std::min(scroller.GetLastPosition(), scroller.GetWidth() / scroller.GetCellWidth() + 1);
}

}  // namespace

// The text comes last, so that the long strip is drawn once, for the final size.
TBoard::TBoard(const TBoardSettings& settings) : settings_(settings), form_(std::make_unique<TBoardForm>())
{
    // Settings without a list of lines describe a single line by their own text, so the code below
    // need not tell the two cases apart.
    const std::vector<TBoardLine> oneLine{{settings.Text, settings.TextLedColumns}};
    const std::vector<TBoardLine>& lines = settings.Lines.empty() ? oneLine : settings.Lines;
    std::vector<TBoardForm::TLine> placed;
    for (const TBoardLine& line : lines) {
        // This reference holds for one turn of the loop, as the next emplace_back may move the
        // elements.
        TBoardForm::TLine& place = placed.emplace_back();
        place.Scroller = scrollers_.emplace_back(new Ledscroller::TLedScroller(form_.get()));
        place.TextLedColumns = line.TextLedColumns;
        SetProperties(*place.Scroller, settings);
        // A scrolling board gets no margin even when centred is asked for. The margin takes the
        // same properties as the scroller so that its unlit LEDs have the same pitch and look.
        if (settings.Centered && !settings.Scrolled) {
            place.Margin = new Ledscroller::TLedScroller(form_.get());
            SetProperties(*place.Margin, settings);
        }
    }
    form_->SetColor(settings.Color);
    const int rowsHeight = settings.TextLedRows * Scroller().GetCellHeight();
    SetSize(settings);
    form_->PlaceRows(placed, rowsHeight);
    // A text is checked before its control gets it, and needs the final bounds, as the strip's
    // size depends on the form's width and the control's height.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        CheckStrip(settings.TextOption, lines[i].Text, lines[i].TextLedColumns);
        scrollers_[i]->SetText(lines[i].Text);
    }
}

// Defined here because destroying the form needs its complete type, which this file alone defines.
TBoard::~TBoard() = default;

Forms::TForm& TBoard::Form() { return *form_; }
int TBoard::Width() const { return form_->GetWidth(); }
int TBoard::Height() const { return form_->GetHeight(); }

void TBoard::SetProperties(Ledscroller::TLedScroller& scroller, const TBoardSettings& settings)
{
    scroller.SetParent(form_.get());
    scroller.SetColor(settings.Color);
    scroller.UseFont = settings.UseFont;
    scroller.SetFont(settings.Font.get());
    scroller.SetRightEdge(settings.RightEdge);
    scroller.SetBottomEdge(settings.BottomEdge);
    scroller.SetTransparentBitmaps(settings.TransparentBitmaps);
    scroller.SetImageLedOn(settings.LedOn.get());
    scroller.SetImageLedOff(settings.LedOff.get());
    scroller.ScrollTimer = settings.Interval;
    scroller.SetRepeatGap(settings.RepeatGap);
    scroller.SetScrolled(settings.Scrolled);
}

// The pitch is the control's, known once the pictures and edges are set. The board is checked
// before it is made, so that an error names the options its size comes from.
void TBoard::SetSize(const TBoardSettings& settings)
{
    const std::int64_t cellWidth = Scroller().GetCellWidth();
    const int rowsHeight = settings.TextLedRows * Scroller().GetCellHeight();
    const TBoardArea& area = settings.Area;
    // An empty text counts as one column, so that a board fitted to it does not get a width of 0.
    const std::int64_t textWidth = std::max<std::int64_t>(1, settings.TextLedColumns) * cellWidth;
    // The first choice that applies wins: pixels, columns, the text's own width, then the area.
    // When fitted to its text, a scrolling board is capped at the area's width, as the text moves
    // through it, while a still one must show the whole text.
    const std::int64_t width = settings.Width     ? *settings.Width
                               : settings.Columns ? *settings.Columns * cellWidth
                               : area.FitsText
                                   ? (settings.Scrolled ? std::min<std::int64_t>(textWidth, area.Width) : textWidth)
                               : area.Columns ? area.Columns * cellWidth
                                              : area.Width;
    // The height option is for one line, not for the board: 40 with two lines makes a board 80
    // high.
    const std::int64_t lineHeight = settings.Height.value_or(rowsHeight);
    if (lineHeight < rowsHeight)
        Refuse("--height", std::to_string(lineHeight) + " pixels cut rows of the text off: its " +
                               std::to_string(settings.TextLedRows) + " rows of LEDs need " +
                               std::to_string(rowsHeight));
    const std::int64_t height = lineHeight * static_cast<std::int64_t>(scrollers_.size());
    // Width and height stay in 64 bits until they pass this check; the casts to int below rely on
    // it.
    if (!Graphics::FitsBitmapLimits(width, height))
        Refuse(WidthSource(settings) + " and " + HeightSource(settings), "a board of " + PixelSize(width, height) +
                                                                             " is beyond the largest picture (" +
                                                                             Graphics::BitmapLimitsText() + ")");
    form_->SetBounds(0, 0, static_cast<int>(width), static_cast<int>(height));
}

// Refused here in words the user can act on: how long the text may be.
void TBoard::CheckStrip(const std::string& option, const System::AnsiString& text, std::int64_t textLedColumns) const
{
    // The first scroller can stand for all, as they share their settings and their height.
    const std::int64_t cellWidth = scrollers_.front()->GetCellWidth();
    const std::int64_t height = scrollers_.front()->GetHeight();
    // A scrolling strip carries the board's width empty before and after the text: 100 columns of
    // 8 pixels on a board 200 wide make 800 + 400 = 1200 pixels.
    const std::int64_t leadIns = settings_.Scrolled ? 2 * std::int64_t{form_->GetWidth()} : 0;
    const std::int64_t width = textLedColumns * cellWidth + leadIns;
    if (Graphics::FitsBitmapLimits(width, height)) return;
    const std::int64_t widest =
        std::min<std::int64_t>(Graphics::MaxBitmapSide, Graphics::MaxBitmapPixels / std::max<std::int64_t>(1, height));
    const std::int64_t characters = text.Length();
    // If 1000 pixels are the widest and 400 go to the lead-ins, 75 columns of 8 remain. For a text
    // of 100 characters in 600 columns that is 75 * 100 / 600 = 12 characters, an estimate from
    // the text's average width.
    const std::int64_t columnsThatFit = std::max<std::int64_t>(0, (widest - leadIns) / cellWidth);
    const std::int64_t charactersThatFit = columnsThatFit * characters / std::max<std::int64_t>(1, textLedColumns);
    Refuse(option, "a text of " + std::to_string(characters) + " characters makes a strip of " +
                       PixelSize(width, height) + ", beyond the largest picture (" + Graphics::BitmapLimitsText() +
                       "); at these settings the text may have about " + std::to_string(charactersThatFit) +
                       " characters");
}

int TBoard::LastPosition() const
{
    // Lines may differ in length; the longest decides.
    int last = 0;
    for (const Ledscroller::TLedScroller* scroller : scrollers_) last = std::max(last, scroller->GetLastPosition());
    return last;
}

Graphics::TPixelBuffer TBoard::PaintPosition(int position)
{
    for (Ledscroller::TLedScroller* scroller : scrollers_) scroller->SetPosition(position);
    return Snapshot();
}

Graphics::TPixelBuffer TBoard::PaintTextPosition()
{
    for (Ledscroller::TLedScroller* scroller : scrollers_) scroller->SetPosition(TextPosition(*scroller));
    return Snapshot();
}

Graphics::TPixelBuffer TBoard::PaintFrame(int frame)
{
    // The remainder makes each line start over at its own length: with a last position of 9 there
    // are 10 positions, and frame 23 shows position 3. The frame must not be negative, as the
    // remainder would be too.
    for (Ledscroller::TLedScroller* scroller : scrollers_)
        scroller->SetPosition(frame % (scroller->GetLastPosition() + 1));
    return Snapshot();
}

Graphics::TPixelBuffer TBoard::Snapshot() { return Picture().Pixels(); }

Graphics::TBitmap& TBoard::Picture()
{
    // The board keeps one picture and paints over it, so a reference handed out earlier shows the
    // new state after any later snapshot.
    form_->Snapshot(picture_);
    return picture_;
}

void TBoard::Start()
{
    for (Ledscroller::TLedScroller* scroller : scrollers_) scroller->SetActive(true);
}

void TBoard::ChangeTexts(const std::vector<System::AnsiString>& lines, TTextChange change, const std::string& option)
{
    // All texts are measured and checked before the first control is touched, so a refused text
    // leaves every line as it was.
    std::vector<System::AnsiString> texts;
    std::vector<std::int64_t> columns;
    for (std::size_t i = 0; i < scrollers_.size(); ++i) {
        texts.push_back(TextOfLine(lines, i, scrollers_.size()));
        columns.push_back(MeasureLedText(settings_, texts.back()).first);
        CheckStrip(option, texts.back(), columns.back());
    }
    for (std::size_t i = 0; i < scrollers_.size(); ++i) {
        Ledscroller::TLedScroller& scroller = *scrollers_[i];
        // Only a scrolling line with a text to come gets it as its next text; a still line or an
        // empty text is set directly.
        if (change == TTextChange::Replace)
            scroller.ReplaceText(texts[i]);
        else if (!scroller.GetScrolled() || texts[i].IsEmpty())
            scroller.SetText(texts[i]);
        else
            scroller.SetNextText(texts[i]);
        // The new width is passed on even if the text is still to come. That moves nothing, as
        // scrolling boards have no margin and so no indent.
        form_->SetTextLedColumns(i, columns[i]);
    }
}

}  // namespace QuorventaTool
