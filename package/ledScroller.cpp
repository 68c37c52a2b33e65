#include <quorventa/ledScroller.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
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
    return {Font, ImageLedOn, ImageLedOff, BottomEdge, RightEdge, Scrolled, Text, TransparentBitmaps};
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
    Text = look.Text;
    TransparentBitmaps = look.TransparentBitmaps;
}

// What a change of look replaces, kept until its rebuild is done: copies of the objects it
// replaces, the values, the position and the pitch.
class TLedScroller::TLookBackup {
public:
    TLookBackup(TLedScroller& control, const TLook& next)
        : control_(control),
          look_(control.CurrentLook()),
          step_(control.ScrollThread->Step),
          cellWidth_(control.CellWidth),
          cellHeight_(control.CellHeight),
          messageEnd_(control.MessageEnd)
    {
        Keep(next.Font != look_.Font, look_.Font, font_);
        Keep(next.LedOn != look_.LedOn, look_.LedOn, ledOn_);
        Keep(next.LedOff != look_.LedOff, look_.LedOff, ledOff_);
    }

    // Puts the old look back and rebuilds its strip. A rebuild that fails again is left as it
    // is: the error to report is the first one.
    void Restore() noexcept
    {
        try {
            control_.ApplyLook(look_);
            control_.ScrollThread->Step = step_;
            const TStripPlan plan = PlanStrip(look_, control_.Board(), TextTooLong);
            control_.Render(plan);
        } catch (...) {
        }
        control_.CellWidth = cellWidth_;
        control_.CellHeight = cellHeight_;
        control_.MessageEnd = messageEnd_;
        // Before the first rebuild there was no strip.
        if (cellWidth_ == 0) {
            control_.ScrollBitmap->SetSize(0, 0);
            control_.UnlitEdge->SetSize(0, 0);
            control_.EdgeWidth = 0;
        }
    }

private:
    template <class T>
    static void Keep(bool replaced, T*& object, std::unique_ptr<T>& copy)
    {
        if (!replaced) return;
        copy = std::make_unique<T>();
        copy->Assign(object);
        object = copy.get();
    }

    TLedScroller& control_;
    TLook look_;
    int step_;
    int cellWidth_;
    int cellHeight_;
    TPixels messageEnd_;
    std::unique_ptr<Graphics::TFont> font_;
    std::unique_ptr<TBitmap> ledOn_;
    std::unique_ptr<TBitmap> ledOff_;
};

// The new strip is worked out first, so that a look it cannot be made for raises with nothing
// changed; tooLong says, in the user's terms, what makes the strip too wide. Should the rebuild
// fail all the same, the old look and its strip come back before the error passes on.
void TLedScroller::ChangeLook(const TLook& next, const std::string& tooLong, bool restart)
{
    const TStripPlan plan = PlanStrip(next, Board(), tooLong);
    TLookBackup backup(*this, next);
    try {
        ApplyLook(next);
        if (restart) ScrollThread->Step = 0;
        Render(plan);
    } catch (...) {
        backup.Restore();
        throw;
    }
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
    if (Scrolled) return static_cast<int>((MessageEnd + CellWidth - 1) / CellWidth);
    return std::max(0, ScrollBitmap->GetWidth() / CellWidth - GetWidth() / CellWidth);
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
    Strip::TUnlitGrid grid = UnlitGrid(*ScrollBitmap);
    Strip::TLitLeds leds(grid, *ScrollBitmap, *ImageLedOn, CellWidth, CellHeight, plan.Start);
    if (leds.OverlapsDiagonally()) {
        // Column by column from the left, each from the top: where LEDs overlap, the later one wins.
        for (int x = 0; x < text.Width; ++x)
            for (int y = 0; y < text.Height; ++y)
                if (text.At(x, y)) leds.Draw(x, y);
    } else {
        DrawLitRows(leds, text.Width, text.Height, [&](int y) { return text.Row(y); });
    }
    FinishStrip(grid);
}

void TLedScroller::RenderDotGlyphs(const TStripPlan& plan)
{
    LayOutStrip(plan);
    const std::vector<std::uint8_t> glyphs = DotGlyphsOf(Text);
    const TPixels characters = static_cast<TPixels>(System::CharacterCount(Text));
    Strip::TUnlitGrid grid = UnlitGrid(*ScrollBitmap);
    Strip::TLitLeds leds(grid, *ScrollBitmap, *ImageLedOn, CellWidth, CellHeight, plan.Start);
    if (leds.OverlapsDiagonally()) {
        // Character by character, each by rows from the top: where LEDs overlap, the later one wins.
        for (TPixels k = 0; k < characters; ++k)
            for (int row = 0; row < DotFontRows; ++row)
                for (int column = 0; column < DotFontColumns; ++column)
                    if (DotGlyphRow(glyphs[static_cast<std::size_t>(k)], row) >> column & 1u)
                        leds.Draw(TPixels{DotFontColumns} * k + column, row);
    } else {
        std::vector<std::uint64_t> bits;
        DrawLitRows(leds, TPixels{DotFontColumns} * characters, DotFontRows, [&](int row) {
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
// on at the same pitch, as an LED board has LEDs to its edges. The strip is always as high as the
// control.
void TLedScroller::CopyWindow(int step)
{
    const TPixels left = TPixels{step} * CellWidth;
    const int shownWidth = BitmapSide(std::min<TPixels>(ScrollBitmap->GetWidth() - left, GetWidth()));
    if (shownWidth > 0)
        GetCanvas()->CopyRect(Rect(0, 0, shownWidth, GetHeight()), ScrollBitmap->GetCanvas(),
                              Rect(static_cast<int>(left), 0, static_cast<int>(left) + shownWidth, GetHeight()));
    if (shownWidth < GetWidth()) ShowUnlitEdge(left + shownWidth, shownWidth);
}

// From control x on, the grid that strip x would show. The kept grid starts at a cell's left
// edge, so it is read from the same place within a cell; Color shows where it does not reach (a
// board resized without a rebuild, or before the first).
void TLedScroller::ShowUnlitEdge(TPixels stripX, int x)
{
    Graphics::TCanvas* const canvas = GetCanvas();
    const TPixels within = CellWidth > 0 ? stripX % CellWidth : 0;
    const int shown = BitmapSide(std::min<TPixels>(EdgeWidth - within, GetWidth() - x));
    TBitmap* const edge = EdgeInStrip ? ScrollBitmap : UnlitEdge;
    if (shown > 0)
        canvas->CopyRect(Rect(x, 0, x + shown, GetHeight()), edge->GetCanvas(),
                         Rect(static_cast<int>(within), 0, static_cast<int>(within) + shown, GetHeight()));
    if (x + shown == GetWidth()) return;
    canvas->GetBrush()->SetColor(GetColor());
    canvas->FillRect(Rect(x + shown, 0, GetWidth(), GetHeight()));
}

void TLedScroller::Paint()
{
    Controls::TCustomControl::Paint();
    CopyWindow(ScrollThread->Step);
}

// A size whose strip cannot be made keeps the old strip and position; the application's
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
