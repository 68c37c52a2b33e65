#include "Board.hpp"

#include <string>

#include "OptionErrors.hpp"

namespace QuorventaTool {

TBoard::TBoard(const TBoardSettings& settings) : form_(std::make_unique<Forms::TForm>(nullptr))
{
    scroller_ = new Ledscroller::TLedScroller(form_.get());
    scroller_->SetParent(form_.get());
    SetProperties(settings);
    // The text comes once its strip is known to fit, so that the strip is never made too large.
    SetSize(settings);
    scroller_->SetScrolled(settings.Scrolled);
}

TBoard::~TBoard() = default;

void TBoard::SetProperties(const TBoardSettings& settings)
{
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

namespace {

// Where the board's width and height come from, as the user gave them.
std::string WidthSource(const TBoardSettings& settings)
{
    if (settings.Width) return "--width " + std::to_string(*settings.Width);
    if (settings.Columns) return "--columns " + std::to_string(*settings.Columns);
    return "the default width " + std::to_string(settings.DefaultWidth);
}

std::string HeightSource(const TBoardSettings& settings)
{
    return settings.Height ? "--height " + std::to_string(*settings.Height) : "the text's height in LEDs";
}

void CheckFits(const std::string& sources, const std::string& what, std::int64_t width, std::int64_t height)
{
    if (!Graphics::FitsBitmapLimits(width, height))
        Refuse(sources, what + " of " + std::to_string(width) + " x " + std::to_string(height) +
                            " pixels is beyond the largest picture (" + Graphics::BitmapLimitsText() + ")");
}

}  // namespace

// The pitch is the control's, known once the pictures and edges are set. The board and the strip
// it scrolls are checked before they are made, so that an error names the options they come from.
void TBoard::SetSize(const TBoardSettings& settings)
{
    const std::int64_t width = settings.Width ? *settings.Width
                               : settings.Columns ? std::int64_t{*settings.Columns} * scroller_->GetCellWidth()
                                                  : settings.DefaultWidth;
    const std::int64_t height =
        settings.Height ? *settings.Height : std::int64_t{settings.TextLedRows} * scroller_->GetCellHeight();
    CheckFits(WidthSource(settings) + " and " + HeightSource(settings), "a board", width, height);
    const std::int64_t strip =
        settings.TextLedColumns * scroller_->GetCellWidth() + (settings.Scrolled ? 2 * width : 0);
    CheckFits("TEXT with " + WidthSource(settings), settings.Scrolled ? "its scrolling strip" : "its strip", strip,
              height);
    scroller_->SetText(settings.Text);
    form_->SetBounds(0, 0, static_cast<int>(width), static_cast<int>(height));
    scroller_->SetBounds(0, 0, static_cast<int>(width), static_cast<int>(height));
}

Graphics::TPixelBuffer TBoard::PaintPosition(int position)
{
    scroller_->SetPosition(position);
    scroller_->Update();
    return scroller_->GetSurface()->Pixels();
}

void TBoard::Start() { scroller_->SetActive(true); }

}  // namespace QuorventaTool
