#include "Board.hpp"

#include <algorithm>
#include <cstdint>
#include <string>

#include "OptionErrors.hpp"

namespace QuorventaTool {

// Keeps the control's rows in the middle of the form at the form's width, whatever size the
// options or the desktop give the form.
class TBoardForm final : public Forms::TForm {
public:
    TBoardForm() : Forms::TForm(nullptr) {}

    void PlaceRows(Ledscroller::TLedScroller* scroller, int rowsHeight)
    {
        scroller_ = scroller;
        rowsHeight_ = rowsHeight;
        Place();
    }

protected:
    void BoundsChanged(bool sizeChanged) override
    {
        Forms::TForm::BoundsChanged(sizeChanged);
        if (sizeChanged) Place();
    }

private:
    void Place()
    {
        if (scroller_) scroller_->SetBounds(0, (GetHeight() - rowsHeight_) / 2, GetWidth(), rowsHeight_);
    }

    Ledscroller::TLedScroller* scroller_ = nullptr;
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
    if (settings.Width) return "--width " + std::to_string(*settings.Width);
    if (settings.Columns) return "--columns " + std::to_string(*settings.Columns);
    return "the default width";
}

std::string HeightSource(const TBoardSettings& settings)
{
    return settings.Height ? "--height " + std::to_string(*settings.Height) : "the text's height in LEDs";
}

}  // namespace

// The text comes last, so that the long strip is drawn once, for the final size.
TBoard::TBoard(const TBoardSettings& settings) : form_(std::make_unique<TBoardForm>())
{
    scroller_ = new Ledscroller::TLedScroller(form_.get());
    scroller_->SetParent(form_.get());
    SetProperties(settings);
    scroller_->SetScrolled(settings.Scrolled);
    SetSize(settings);
    CheckStrip(settings);
    scroller_->SetText(settings.Text);
}

TBoard::~TBoard() = default;

Forms::TForm& TBoard::Form() { return *form_; }
int TBoard::Width() const { return form_->GetWidth(); }
int TBoard::Height() const { return form_->GetHeight(); }

void TBoard::SetProperties(const TBoardSettings& settings)
{
    form_->SetColor(settings.Color);
    scroller_->SetColor(settings.Color);
    scroller_->UseFont = settings.UseFont;
    scroller_->SetFont(settings.Font.get());
    scroller_->SetRightEdge(settings.RightEdge);
    scroller_->SetBottomEdge(settings.BottomEdge);
    scroller_->SetTransparentBitmaps(settings.TransparentBitmaps);
    scroller_->SetImageLedOn(settings.LedOn.get());
    scroller_->SetImageLedOff(settings.LedOff.get());
    scroller_->ScrollTimer = settings.Interval;
}

// The pitch is the control's, known once the pictures and edges are set. The board is checked
// before it is made, so that an error names the options its size comes from.
void TBoard::SetSize(const TBoardSettings& settings)
{
    const std::int64_t cellWidth = scroller_->GetCellWidth();
    const int rowsHeight = settings.TextLedRows * scroller_->GetCellHeight();
    const TBoardArea& area = settings.Area;
    const std::int64_t textWidth = std::max<std::int64_t>(1, settings.TextLedColumns) * cellWidth;
    const std::int64_t width = settings.Width     ? *settings.Width
                               : settings.Columns ? *settings.Columns * cellWidth
                               : area.FitsText
                                   ? (settings.Scrolled ? std::min<std::int64_t>(textWidth, area.Width) : textWidth)
                               : area.Columns ? area.Columns * cellWidth
                                              : area.Width;
    const std::int64_t height = settings.Height.value_or(rowsHeight);
    if (height < rowsHeight)
        Refuse("--height", std::to_string(height) + " pixels cut rows of the text off: its " +
                               std::to_string(settings.TextLedRows) + " rows of LEDs need " +
                               std::to_string(rowsHeight));
    if (!Graphics::FitsBitmapLimits(width, height))
        Refuse(WidthSource(settings) + " and " + HeightSource(settings), "a board of " + PixelSize(width, height) +
                                                                             " is beyond the largest picture (" +
                                                                             Graphics::BitmapLimitsText() + ")");
    form_->SetBounds(0, 0, static_cast<int>(width), static_cast<int>(height));
    form_->PlaceRows(scroller_, rowsHeight);
}

// Refused here in words the user can act on: how long the text may be.
void TBoard::CheckStrip(const TBoardSettings& settings) const
{
    const std::int64_t cellWidth = scroller_->GetCellWidth();
    const std::int64_t height = scroller_->GetHeight();
    const std::int64_t leadIns = settings.Scrolled ? 2 * std::int64_t{scroller_->GetWidth()} : 0;
    const std::int64_t width = settings.TextLedColumns * cellWidth + leadIns;
    if (Graphics::FitsBitmapLimits(width, height)) return;
    const std::int64_t widest =
        std::min<std::int64_t>(Graphics::MaxBitmapSide, Graphics::MaxBitmapPixels / std::max<std::int64_t>(1, height));
    const std::int64_t characters = settings.Text.Length();
    const std::int64_t columnsThatFit = std::max<std::int64_t>(0, (widest - leadIns) / cellWidth);
    const std::int64_t charactersThatFit =
        columnsThatFit * characters / std::max<std::int64_t>(1, settings.TextLedColumns);
    Refuse(settings.TextOption, "a text of " + std::to_string(characters) + " characters makes a strip of " +
                                    PixelSize(width, height) + ", beyond the largest picture (" +
                                    Graphics::BitmapLimitsText() + "); at these settings the text may have about " +
                                    std::to_string(charactersThatFit) + " characters");
}

int TBoard::TextPosition() const
{
    if (!scroller_->GetScrolled()) return 0;
    // The scrolling strip leads in with the board's width, rounded up to a whole LED column past it.
    return std::min(LastPosition(), scroller_->GetWidth() / scroller_->GetCellWidth() + 1);
}

Graphics::TPixelBuffer TBoard::PaintPosition(int position)
{
    scroller_->SetPosition(position);
    form_->Snapshot(picture_);
    return picture_.Pixels();
}

void TBoard::Start() { scroller_->SetActive(true); }

}  // namespace QuorventaTool
