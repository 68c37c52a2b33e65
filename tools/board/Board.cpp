#include "Board.hpp"

namespace QuorventaTool {

TBoard::TBoard(const TBoardSettings& settings) : form_(std::make_unique<Forms::TForm>(nullptr))
{
    scroller_ = new Ledscroller::TLedScroller(form_.get());
    scroller_->SetParent(form_.get());
    SetProperties(settings);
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
    scroller_->SetText(settings.Text);
}

// The pitch is the control's, known once the pictures and edges are set.
void TBoard::SetSize(const TBoardSettings& settings)
{
    const int width = settings.Width ? *settings.Width
                      : settings.Columns ? *settings.Columns * scroller_->GetCellWidth()
                                         : settings.DefaultWidth;
    const int height = settings.Height.value_or(settings.TextLedRows * scroller_->GetCellHeight());
    form_->SetBounds(0, 0, width, height);
    scroller_->SetBounds(0, 0, width, height);
}

Graphics::TPixelBuffer TBoard::PaintPosition(int position)
{
    scroller_->SetPosition(position);
    scroller_->Update();
    return scroller_->GetSurface()->Pixels();
}

void TBoard::Start() { scroller_->SetActive(true); }

}  // namespace QuorventaTool
