#include <quorventa/ledScroller.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <quorventa/Forms.hpp>
#include <quorventa/Typinfo.hpp>
#include <quorventa/UnitCounter.hpp>

#include "DotFontInternal.hpp"
#include "strip/LedStripInternal.hpp"
#include "strip/StripPlanInternal.hpp"

namespace Ledscroller {

using Classes::Rect;
using Graphics::TBitmap;

namespace {

constexpr Graphics::TColor DefaultLedOnColor = 0x00FFFF00;
constexpr Graphics::TColor DefaultLedOffColor = 0x00FF0000;
constexpr int DefaultPictureSide = 2;

// What makes a strip too wide, unless a setter knows better.
const char* const TextTooLong = "the text is too long";

// A size to ask the bitmap for: one beyond int is one it can only refuse, as it refuses the largest int.
int BitmapSide(TPixels side) { return static_cast<int>(std::clamp<TPixels>(side, 0, std::numeric_limits<int>::max())); }

// Owned objects may be missing when construction stopped partway.
template <class T>
void DeleteOwned(T*& owned)
{
    delete owned;
    owned = nullptr;
}

// The lit LEDs by rows of glyph columns: rowBits(y) gives row y's as bits.
template <class RowBits>
void DrawLitRows(Strip::TLitLeds& leds, TPixels columns, int rows, const RowBits& rowBits)
{
    if (leds.DrawsByMask()) {
        Strip::TLitMask lit = leds.Mask(columns);
        for (int y = 0; y < rows; ++y) {
            lit.SetInk(rowBits(y), columns);
            leds.DrawRow(lit, y);
        }
        return;
    }
    Strip::TLitRow lit(columns);
    for (int y = 0; y < rows; ++y) {
        lit.Clear();
        lit.AddInk(rowBits(y), columns);
        leds.DrawRow(lit, y);
    }
}

// The copies of the message a strip holds, by the glyph column each starts at: one at 0 for a
// single pass; a ticker's every Period columns from Lead on, and those left of it whose LEDs may
// reach into position 0's window. Columns is the strip's count of glyph columns.
class TCopies {
public:
    TCopies(const TStripPlan& plan, TPixels messageColumns)
        : lead_(plan.LeadColumns),
          period_(plan.RepeatColumns),
          columns_(period_ == 0 ? messageColumns : (TPixels{plan.Width} + plan.CellWidth - 1) / plan.CellWidth)
    {
    }
    TPixels Columns() const { return columns_; }
    bool Repeats() const { return period_ != 0; }

    // Calls draw(start) from the left.
    template <class Draw>
    void ForEach(const Draw& draw) const
    {
        if (period_ == 0) {
            draw(TPixels{0});
            return;
        }
        for (TPixels start = lead_ - (lead_ + period_ - 1) / period_ * period_; start < columns_; start += period_)
            draw(start);
    }

    // Calls draw(column, x) for each column x of the message as each copy places it on the strip.
    template <class Draw>
    void ForEachColumn(TPixels messageColumns, const Draw& draw) const
    {
        ForEach([&](TPixels start) {
            for (TPixels x = std::max<TPixels>(0, -start); x < messageColumns && start + x < columns_; ++x)
                draw(start + x, x);
        });
    }

    // The bits of one row of the message, width columns, as the strip's row of copies.
    void Repeat(const std::uint64_t* bits, TPixels width, std::vector<std::uint64_t>& repeated) const
    {
        repeated.assign(static_cast<std::size_t>((columns_ + 63) / 64), 0);
        ForEachColumn(width, [&](TPixels column, TPixels x) {
            if (bits[x >> 6] >> (x & 63) & 1u)
                repeated[static_cast<std::size_t>(column >> 6)] |= std::uint64_t{1} << (column & 63);
        });
    }

private:
    TPixels lead_;
    TPixels period_;
    TPixels columns_;
};

// DrawLitRows for the copies: the message's rows, width glyph columns, repeated along the strip.
template <class RowBits>
void DrawCopiedRows(Strip::TLitLeds& leds, const TCopies& copies, TPixels width, int rows, const RowBits& rowBits)
{
    if (!copies.Repeats()) {
        DrawLitRows(leds, width, rows, rowBits);
        return;
    }
    std::vector<std::uint64_t> repeated;
    DrawLitRows(leds, copies.Columns(), rows, [&](int y) {
        copies.Repeat(rowBits(y), width, repeated);
        return repeated.data();
    });
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TLedScroller: construction, destruction, setters

QV_DEFINE_CLASS(
    TLedScroller, Controls::TCustomControl, "ledScroller",
    [](Classes::TComponent* owner) -> Classes::TComponent* { return new TLedScroller(owner); },
    &TLedScroller::OwnProperties)

TLedScroller::TLedScroller(Classes::TComponent* owner) : Controls::TCustomControl(owner)
{
    try {
        SetWidth(100);
        SetHeight(24);
        Font = new Graphics::TFont();
        ImageLedOn = new TBitmap();
        ImageLedOff = new TBitmap();
        ScrollBitmap = new TBitmap();
        UnlitEdge = new TBitmap();
        UnlitColumn = new TBitmap();
        TextMeasure = new TBitmap();
        ScrollThread = new TScrollThread(this);
    } catch (...) {
        DestroyOwned();
        throw;
    }
}

TLedScroller::~TLedScroller() { DestroyOwned(); }

void TLedScroller::DestroyOwned()
{
    SetActive(false);
    if (ScrollThread) {
        ScrollThread->Terminate();
        DeleteOwned(ScrollThread);
    }
    DeleteOwned(Font);
    DeleteOwned(ImageLedOn);
    DeleteOwned(ImageLedOff);
    DeleteOwned(ScrollBitmap);
    DeleteOwned(UnlitEdge);
    DeleteOwned(UnlitColumn);
    DeleteOwned(TextMeasure);
}

std::string TLedScroller::Described() const
{
    const std::string& name = GetName().str();
    return ClassName().str() + (name.empty() ? "" : " " + Sysutils::Quoted(name));
}

void TLedScroller::SetActive(bool value)
{
    Active = value;
    if (!Scrolled || !ScrollThread) return;
    if (value)
        ScrollThread->Resume();
    else
        ScrollThread->Suspend();
}

void TLedScroller::Loaded()
{
    Controls::TCustomControl::Loaded();
    if (Active && Scrolled) ScrollThread->Resume();
}

void TLedScroller::SetFont(Graphics::TFont* value)
{
    if (!value) throw Sysutils::EConvertError(Described() + ": SetFont needs a font, not nil");
    TLook look = CurrentLook();
    look.Font = value;
    ChangeLook(look, TextTooLong, false);
    GetCanvas()->GetFont()->Assign(value);
}

void TLedScroller::SetBottomEdge(int value)
{
    TLook look = CurrentLook();
    look.BottomEdge = value;
    ChangeLook(look, TextTooLong, false);
}

void TLedScroller::SetRightEdge(int value)
{
    TLook look = CurrentLook();
    look.RightEdge = value;
    ChangeLook(look, "the right edge of " + std::to_string(value) + " pixels makes the LEDs too wide", false);
}

void TLedScroller::SetImageLedOn(TBitmap* value) { SetLedPicture(true, value); }

void TLedScroller::SetImageLedOff(TBitmap* value) { SetLedPicture(false, value); }

// No picture stands for a solid square of the LED's default colour.
void TLedScroller::SetLedPicture(bool lit, TBitmap* value)
{
    TLook look = CurrentLook();
    TBitmap*& picture = lit ? look.LedOn : look.LedOff;
    std::unique_ptr<TBitmap> square;
    if (!value) {
        square = DefaultPicture(*picture, lit ? DefaultLedOnColor : DefaultLedOffColor);
        look.TransparentBitmaps = false;
    }
    picture = value ? value : square.get();
    ChangeLook(
        look,
        lit ? TextTooLong
            : "the unlit LED picture, " + std::to_string(picture->GetWidth()) + " pixels wide, makes the LEDs too wide",
        false);
    if (!value) NotifyDesigner();
}

// The square keeps the transparency settings of the picture it replaces.
std::unique_ptr<TBitmap> TLedScroller::DefaultPicture(const TBitmap& current, Graphics::TColor color)
{
    auto square = std::make_unique<TBitmap>();
    square->Assign(&current);
    square->SetSize(DefaultPictureSide, DefaultPictureSide);
    Graphics::TCanvas* canvas = square->GetCanvas();
    canvas->GetBrush()->SetColor(color);
    canvas->FillRect(Rect(0, 0, DefaultPictureSide, DefaultPictureSide));
    return square;
}

void TLedScroller::NotifyDesigner()
{
    if (Forms::TForm* form = dynamic_cast<Forms::TForm*>(GetOwner()))
        if (Forms::IDesigner* designer = form->GetDesigner()) designer->Modified();
}

void TLedScroller::SetScrolled(bool value)
{
    TLook look = CurrentLook();
    look.Scrolled = value;
    ChangeLook(look, TextTooLong, true);
}

void TLedScroller::SetText(AnsiString value)
{
    TLook look = CurrentLook();
    look.Text = std::move(value);
    ChangeLook(look, TextTooLong, true);
}

void TLedScroller::SetNextText(AnsiString value)
{
    if (!Scrolls()) {
        if (!value.IsEmpty()) SetText(std::move(value));
        NextText = AnsiString();
        return;
    }
    TLook look = CurrentLook();
    look.Text = value;
    PlanStrip(look, Board(), TextTooLong);
    NextText = std::move(value);
}

void TLedScroller::ReplaceText(AnsiString value)
{
    TLook look = CurrentLook();
    look.Text = std::move(value);
    ChangeLook(look, TextTooLong, false);
}

void TLedScroller::SetRepeatGap(int value)
{
    if (value < -1)
        throw Sysutils::ERangeError("Repeat gap " + std::to_string(value) + " of " + Described() + " is below -1");
    TLook look = CurrentLook();
    look.RepeatGap = value;
    ChangeLook(look, TextTooLong, false);
}

void TLedScroller::SetTransparentBitmaps(bool value)
{
    TLook look = CurrentLook();
    look.TransparentBitmaps = value;
    ChangeLook(look, TextTooLong, false);
}

// ---------------------------------------------------------------------------------------------
// A change of look, whole or not at all

TLook TLedScroller::CurrentLook() const
{
    return {Font, ImageLedOn, ImageLedOff, BottomEdge, RightEdge, Scrolled, RepeatGap, Text, TransparentBitmaps};
}

TBoard TLedScroller::Board() const
{
    return {GetWidth(), GetHeight(), UseFont, [this] { return Described(); }, TextMeasure->GetCanvas()};
}

// Copies the look's objects into the control's own, unless they are the control's own.
void TLedScroller::ApplyLook(const TLook& look)
{
    if (look.Font != Font) Font->Assign(look.Font);
    if (look.LedOn != ImageLedOn) ImageLedOn->Assign(look.LedOn);
    if (look.LedOff != ImageLedOff) ImageLedOff->Assign(look.LedOff);
    BottomEdge = look.BottomEdge;
    RightEdge = look.RightEdge;
    Scrolled = look.Scrolled;
    RepeatGap = look.RepeatGap;
    Text = look.Text;
    TransparentBitmaps = look.TransparentBitmaps;
}

// What a change of look replaces, kept until its rebuild is done: copies of the objects it
// replaces, the values, the position, the pitch and the strip itself, set aside so that the new
// one is made in fresh pictures and putting the old look back needs no memory.
class TLedScroller::TLookBackup {
public:
    // A strip of the same size is written over where it is, since that asks for no memory and a
    // rebuild of the same size then costs no more than the writing; its old look is drawn again
    // should the new one fail.
    TLookBackup(TLedScroller& control, const TLook& next, const TStripPlan& plan)
        : control_(control),
          look_(control.CurrentLook()),
          step_(control.ScrollThread->Step),
          cellWidth_(control.CellWidth),
          cellHeight_(control.CellHeight),
          messageEnd_(control.MessageEnd),
          repeatColumns_(control.RepeatColumns),
          leadColumns_(control.LeadColumns),
          edgeWidth_(control.EdgeWidth),
          edgeInStrip_(control.EdgeInStrip),
          inPlace_(plan.Width == control.ScrollBitmap->GetWidth() && plan.Height == control.ScrollBitmap->GetHeight())
    {
        Keep(next.Font != look_.Font, look_.Font, font_);
        Keep(next.LedOn != look_.LedOn, look_.LedOn, ledOn_);
        Keep(next.LedOff != look_.LedOff, look_.LedOff, ledOff_);
        if (inPlace_) return;
        SetAside(control.ScrollBitmap, strip_);
        SetAside(control.UnlitEdge, edge_);
    }

    // Lets the old strip go, its memory and its pixels' budget with it; a grid of its own stays,
    // being at most a board's width.
    void ReleaseStrip()
    {
        strip_.reset();
        if (edgeInStrip_) edge_.reset();
    }

    // Puts the old look back with its strip or, once that is released, its unlit grid alone.
    // Copying back the replaced objects may fail for want of memory too: the error to report is
    // the first one.
    void Restore() noexcept
    {
        try {
            control_.ApplyLook(look_);
        } catch (...) {
        }
        control_.ScrollThread->Step = step_;
        control_.CellWidth = cellWidth_;
        control_.CellHeight = cellHeight_;
        control_.MessageEnd = messageEnd_;
        control_.RepeatColumns = repeatColumns_;
        control_.LeadColumns = leadColumns_;
        control_.EdgeWidth = edgeWidth_;
        if (inPlace_) {
            DrawAgain();
            return;
        }
        control_.EdgeInStrip = edgeInStrip_ && strip_;
        const bool gridKept = strip_ || edge_;
        PutBack(control_.ScrollBitmap, strip_);
        PutBack(control_.UnlitEdge, edge_);
        if (!strip_) control_.ScrollBitmap->SetSize(0, 0);
        if (!gridKept) control_.ShowUnlitGridAlone();
    }

private:
    void DrawAgain() noexcept
    {
        try {
            control_.Render(PlanStrip(look_, control_.Board(), TextTooLong));
        } catch (...) {
            control_.ShowUnlitGridAlone();
        }
    }

    template <class T>
    static void Keep(bool replaced, T*& object, std::unique_ptr<T>& copy)
    {
        if (!replaced) return;
        copy = std::make_unique<T>();
        copy->Assign(object);
        object = copy.get();
    }

    static void SetAside(TBitmap* picture, std::unique_ptr<TBitmap>& aside)
    {
        aside = std::make_unique<TBitmap>();
        picture->SwapPixels(*aside);
    }

    static void PutBack(TBitmap* picture, std::unique_ptr<TBitmap>& aside)
    {
        if (aside) picture->SwapPixels(*aside);
    }

    TLedScroller& control_;
    TLook look_;
    int step_;
    int cellWidth_;
    int cellHeight_;
    TPixels messageEnd_;
    int repeatColumns_;
    int leadColumns_;
    int edgeWidth_;
    bool edgeInStrip_;
    bool inPlace_;
    std::unique_ptr<Graphics::TFont> font_;
    std::unique_ptr<TBitmap> ledOn_;
    std::unique_ptr<TBitmap> ledOff_;
    std::unique_ptr<TBitmap> strip_;
    std::unique_ptr<TBitmap> edge_;
};

// The new strip is worked out first, so that a look it cannot be made for raises with nothing
// changed; tooLong says, in the user's terms, what makes the strip too wide. It is made while
// the old one is kept; when memory is short for both, the old one goes and the new one is tried
// once more, so that a change succeeds whenever the new strip alone fits (a pixel budget's
// refusal keeps the old one: the budget is no shortage). Should it fail all the
// same, the old look comes back, with its strip while that is kept, before the error passes on.
void TLedScroller::ChangeLook(const TLook& next, const std::string& tooLong, bool restart)
{
    const TStripPlan plan = PlanStrip(next, Board(), tooLong);
    TLookBackup backup(*this, next, plan);
    try {
        ApplyLook(next);
        if (restart) ScrollThread->Step = 0;
        RenderWithRoom(plan, backup);
    } catch (...) {
        backup.Restore();
        throw;
    }
}

void TLedScroller::RenderWithRoom(const TStripPlan& plan, TLookBackup& backup)
{
    try {
        Render(plan);
    } catch (const Sysutils::EPixelBudgetExceeded&) {
        throw;
    } catch (const Sysutils::EOutOfResources&) {
        backup.ReleaseStrip();
        Render(plan);
    } catch (const std::bad_alloc&) {
        backup.ReleaseStrip();
        Render(plan);
    }
}

// The old look's grid where its strip is gone, or Color alone where even that cannot be had.
void TLedScroller::ShowUnlitGridAlone() noexcept
{
    EdgeInStrip = false;
    try {
        UnlitEdge->SetSizeDiscardingPixels(CellWidth > 0 ? EdgeWidth : 0, GetHeight());
        UnlitGrid(*UnlitEdge).BuildRowsAbove(UnlitEdge->GetHeight());
    } catch (...) {
        EdgeWidth = 0;
    }
    Invalidate();
}

// ---------------------------------------------------------------------------------------------
// The scroll position

int TLedScroller::GetPosition() const { return ScrollThread->Step; }

void TLedScroller::SetPosition(int position)
{
    const int last = GetLastPosition();
    if (position < 0 || position > last)
        throw Sysutils::ERangeError("Scroll position " + std::to_string(position) + " of " + Described() +
                                    " is outside 0.." + std::to_string(last));
    ScrollThread->Step = position;
    Invalidate();
}

// Laid out for scrolling, a cycle ends at the first position whose window starts past the
// message, so that the message leaves the board whole before it enters again. An unscrolled strip
// ends where the window reaches its end: whole LED columns of the strip beyond those the control
// shows.
int TLedScroller::GetLastPosition() const
{
    if (CellWidth == 0) return 0;
    if (RepeatColumns > 0) return RepeatColumns - 1;
    if (Scrolled) return static_cast<int>((MessageEnd + CellWidth - 1) / CellWidth);
    return std::max(0, ScrollBitmap->GetWidth() / CellWidth - GetWidth() / CellWidth);
}

bool TLedScroller::Scrolls() const { return Scrolled && Active; }

// The waiting text comes first, so that OnCycle sees it; it is taken before it is applied, so
// that one that fails is not tried again at every wrap.
void TLedScroller::Wrap()
{
    ScrollThread->Step = 0;
    if (!NextText.IsEmpty()) SetText(std::exchange(NextText, AnsiString()));
    if (OnCycle) OnCycle(*this);
}

// ---------------------------------------------------------------------------------------------
// The strip

void TLedScroller::RenderScrollBitmap()
{
    const TStripPlan plan = PlanStrip(CurrentLook(), Board(), TextTooLong);
    Render(plan);
}

void TLedScroller::Render(const TStripPlan& plan)
{
    if (UseFont)
        RenderFontGlyphs(plan);
    else
        RenderDotGlyphs(plan);
    Invalidate();
}

void TLedScroller::RenderFontGlyphs(const TStripPlan& plan)
{
    for (TBitmap* picture : {ImageLedOn, ImageLedOff}) {
        picture->SetTransparent(TransparentBitmaps);
        picture->SetTransparentMode(Graphics::tmAuto);
    }
    const Graphics::TTextInk text = TextMeasure->GetCanvas()->TextInk(Text);
    LayOutStrip(plan);
    const TCopies copies(plan, text.Width);
    Strip::TUnlitGrid grid = UnlitGrid(*ScrollBitmap);
    Strip::TLitLeds leds(grid, *ScrollBitmap, *ImageLedOn, CellWidth, CellHeight, plan.Start);
    if (leds.OverlapsDiagonally()) {
        // Column by column from the left, each from the top: where LEDs overlap, the later one wins.
        copies.ForEachColumn(text.Width, [&](TPixels column, TPixels x) {
            for (int y = 0; y < text.Height; ++y)
                if (text.At(static_cast<int>(x), y)) leds.Draw(column, y);
        });
    } else {
        DrawCopiedRows(leds, copies, text.Width, text.Height, [&](int y) { return text.Row(y); });
    }
    FinishStrip(grid);
}

void TLedScroller::RenderDotGlyphs(const TStripPlan& plan)
{
    LayOutStrip(plan);
    const std::vector<std::uint8_t> glyphs = DotGlyphsOf(Text);
    const TPixels characters = static_cast<TPixels>(System::CharacterCount(Text));
    const TPixels columns = TPixels{DotFontColumns} * characters;
    const TCopies copies(plan, columns);
    Strip::TUnlitGrid grid = UnlitGrid(*ScrollBitmap);
    Strip::TLitLeds leds(grid, *ScrollBitmap, *ImageLedOn, CellWidth, CellHeight, plan.Start);
    if (leds.OverlapsDiagonally()) {
        // Character by character, each by rows from the top: where LEDs overlap, the later one wins.
        copies.ForEach([&](TPixels start) {
            for (TPixels k = 0; k < characters; ++k)
                for (int row = 0; row < DotFontRows; ++row)
                    for (int column = 0; column < DotFontColumns; ++column) {
                        const TPixels x = start + TPixels{DotFontColumns} * k + column;
                        if (x >= 0 && x < copies.Columns() &&
                            DotGlyphRow(glyphs[static_cast<std::size_t>(k)], row) >> column & 1u)
                            leds.Draw(x, row);
                    }
        });
    } else {
        std::vector<std::uint64_t> bits;
        DrawCopiedRows(leds, copies, columns, DotFontRows, [&](int row) {
            DotRowBits(glyphs, row, bits);
            return bits.data();
        });
    }
    FinishStrip(grid);
}

// The rows of the strip below the lit LEDs, and the kept grid where the strip does not hold it.
void TLedScroller::FinishStrip(Strip::TUnlitGrid& grid)
{
    grid.BuildRowsAbove(ScrollBitmap->GetHeight());
    if (!EdgeInStrip) UnlitGrid(*UnlitEdge).BuildRowsAbove(UnlitEdge->GetHeight());
}

// Every pixel of the strip and of the kept grid is drawn afresh, so none is kept.
void TLedScroller::LayOutStrip(const TStripPlan& plan)
{
    CellWidth = plan.CellWidth;
    CellHeight = plan.CellHeight;
    MessageEnd = plan.MessageEnd;
    RepeatColumns = static_cast<int>(plan.RepeatColumns);
    LeadColumns = static_cast<int>(plan.LeadColumns);
    EdgeWidth = plan.EdgeWidth;
    EdgeInStrip = plan.EdgeInStrip;
    ScrollBitmap->SetSizeDiscardingPixels(plan.Width, plan.Height);
    UnlitEdge->SetSizeDiscardingPixels(EdgeInStrip ? 0 : plan.EdgeWidth, EdgeInStrip ? 0 : plan.Height);
}

// One column of unlit LEDs on Color, repeated across the grid; the last repeat is cut at the
// right edge, so a band narrower than a cell shows what the rest of the strip shows.
Strip::TUnlitGrid TLedScroller::UnlitGrid(TBitmap& grid) const
{
    return {grid, *UnlitColumn, *ImageLedOff, GetColor(), CellWidth, CellHeight};
}

// ---------------------------------------------------------------------------------------------
// Painting, sizing, messages

// The strip's own pixels, and where the window reaches past the strip's end the unlit grid going
// on at the same pitch, as an LED board has LEDs to its edges. The strip is as high as the
// control but after a resize it could not be rebuilt for: then its rows are shown centred, on
// Color.
void TLedScroller::CopyWindow(int step)
{
    const int shownHeight =
        EdgeInStrip || ScrollBitmap->GetHeight() > 0 ? ScrollBitmap->GetHeight() : UnlitEdge->GetHeight();
    const TRows rows = CentredRows(shownHeight);
    if (rows.Count != GetHeight()) {
        GetCanvas()->GetBrush()->SetColor(GetColor());
        GetCanvas()->FillRect(Rect(0, 0, GetWidth(), GetHeight()));
    }
    const TPixels left = (TPixels{step} + LeadColumns) * CellWidth;
    const int shownWidth = BitmapSide(std::min<TPixels>(ScrollBitmap->GetWidth() - left, GetWidth()));
    if (shownWidth > 0)
        GetCanvas()->CopyRect(
            Rect(0, rows.Top, shownWidth, rows.Top + rows.Count), ScrollBitmap->GetCanvas(),
            Rect(static_cast<int>(left), rows.First, static_cast<int>(left) + shownWidth, rows.First + rows.Count));
    if (shownWidth < GetWidth()) ShowUnlitEdge(left + shownWidth, shownWidth, rows);
}

// A picture's rows centred in the control's height: the control's rows they reach from Top,
// from the picture's row First.
TLedScroller::TRows TLedScroller::CentredRows(int height) const
{
    const int top = (GetHeight() - height) / 2;
    return top >= 0 ? TRows{top, 0, height} : TRows{0, -top, GetHeight()};
}

// From control x on, the grid that strip x would show. The kept grid starts at a cell's left
// edge, so it is read from the same place within a cell; Color shows where it does not reach (a
// board resized without a rebuild, or before the first).
void TLedScroller::ShowUnlitEdge(TPixels stripX, int x, const TRows& rows)
{
    Graphics::TCanvas* const canvas = GetCanvas();
    const TPixels within = CellWidth > 0 ? stripX % CellWidth : 0;
    const int shown = BitmapSide(std::min<TPixels>(EdgeWidth - within, GetWidth() - x));
    TBitmap* const edge = EdgeInStrip ? ScrollBitmap : UnlitEdge;
    if (shown > 0)
        canvas->CopyRect(
            Rect(x, rows.Top, x + shown, rows.Top + rows.Count), edge->GetCanvas(),
            Rect(static_cast<int>(within), rows.First, static_cast<int>(within) + shown, rows.First + rows.Count));
    if (x + shown == GetWidth()) return;
    canvas->GetBrush()->SetColor(GetColor());
    canvas->FillRect(Rect(x + shown, 0, GetWidth(), GetHeight()));
}

void TLedScroller::Paint()
{
    Controls::TCustomControl::Paint();
    CopyWindow(ScrollThread->Step);
}

// A size whose strip cannot be made keeps the old strip, shown centred, and position; the application's
// exception handler says why, as the size has changed all the same.
void TLedScroller::WMSize(Messages::TMessage&)
{
    try {
        ChangeLook(CurrentLook(), TextTooLong, true);
    } catch (...) {
        Forms::Application->HandleException(std::current_exception());
    }
}

void TLedScroller::Dispatch(void* message)
{
    auto* windowMessage = static_cast<Messages::TMessage*>(message);
    if (windowMessage->Msg == Messages::WM_SIZE) {
        WMSize(*windowMessage);
        return;
    }
    Controls::TCustomControl::Dispatch(message);
}

// ---------------------------------------------------------------------------------------------
// Published properties, registration, unit entries

const Typinfo::TPropList* TLedScroller::OwnProperties()
{
    using Typinfo::MakeProp;
    static const Typinfo::TPropList list{{
        TControl::AlignProperty(),
        TControl::ColorProperty(),
        TControl::ParentColorProperty(),
        TControl::VisibleProperty(),
        MakeProp<&TLedScroller::Active, &TLedScroller::SetActive>("Active", Typinfo::BooleanTypeInfo(), "Active",
                                                                  "SetActive", 0),
        MakeProp<&TLedScroller::Font, &TLedScroller::SetFont>(
            "Font", Typinfo::ClassTypeInfo("TFont", &Graphics::TFont::StaticClass), "Font", "SetFont"),
        MakeProp<&TLedScroller::BottomEdge, &TLedScroller::SetBottomEdge>("BottomEdge", Typinfo::IntegerTypeInfo(),
                                                                          "BottomEdge", "SetBottomEdge", 1),
        MakeProp<&TLedScroller::RightEdge, &TLedScroller::SetRightEdge>("RightEdge", Typinfo::IntegerTypeInfo(),
                                                                        "RightEdge", "SetRightEdge", 1),
        MakeProp<&TLedScroller::ImageLedOn, &TLedScroller::SetImageLedOn>(
            "ImageLedOn", Typinfo::ClassTypeInfo("TBitmap", &TBitmap::StaticClass), "ImageLedOn", "SetImageLedOn"),
        MakeProp<&TLedScroller::ImageLedOff, &TLedScroller::SetImageLedOff>(
            "ImageLedOff", Typinfo::ClassTypeInfo("TBitmap", &TBitmap::StaticClass), "ImageLedOff", "SetImageLedOff"),
        MakeProp<&TLedScroller::Scrolled, &TLedScroller::SetScrolled>("Scrolled", Typinfo::BooleanTypeInfo(),
                                                                      "Scrolled", "SetScrolled", 0),
        MakeProp<&TLedScroller::ScrollTimer, &TLedScroller::ScrollTimer>("ScrollTimer", Typinfo::IntegerTypeInfo(),
                                                                         "ScrollTimer", "ScrollTimer", 100),
        MakeProp<&TLedScroller::Text, &TLedScroller::SetText>("Text", Typinfo::AnsiStringTypeInfo(), "Text", "SetText"),
        MakeProp<&TLedScroller::TransparentBitmaps, &TLedScroller::SetTransparentBitmaps>(
            "TransparentBitmaps", Typinfo::BooleanTypeInfo(), "TransparentBitmaps", "SetTransparentBitmaps", 0),
    }};
    return &list;
}

void Register()
{
    const Classes::TComponentClass classes[] = {TLedScroller::StaticClass()};
    const AnsiString page = "Quorventa";
    Classes::RegisterComponents(page, classes, 0);
}

QV_COUNTING_UNIT_ENTRIES()

}  // namespace Ledscroller
