#include <quorventa/ledScroller.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>

#include <quorventa/Forms.hpp>
#include <quorventa/Typinfo.hpp>
#include <quorventa/UnitCounter.hpp>

namespace Ledscroller {

using Classes::Rect;
using Graphics::TBitmap;

namespace {

// Posted by a scroll thread to its own utility window.
constexpr std::uint32_t CM_SCROLLSTEP = Messages::WM_USER + 1;

constexpr Graphics::TColor DefaultLedOnColor = 0x00FFFF00;
constexpr Graphics::TColor DefaultLedOffColor = 0x00FF0000;
constexpr int DefaultPictureSide = 2;

// Edges, sizes and steps may be any int: their sums and products are worked out in 64 bits, so
// that nothing wraps before the bitmap's limits and the clipping see it.
using TPixels = std::int64_t;

// An LED picture's side plus its edge; a pitch below 1 would make the grid run backwards or
// divide by zero, so it counts as 1.
int Pitch(int pictureSide, int edge)
{
    const TPixels pitch = TPixels{pictureSide} + edge;
    return pitch < 1 ? 1 : static_cast<int>(std::min<TPixels>(pitch, std::numeric_limits<int>::max()));
}

// A size to ask the bitmap for: one beyond int is one it can only refuse, as it refuses the largest int.
int BitmapSide(TPixels side)
{
    return static_cast<int>(std::clamp<TPixels>(side, 0, std::numeric_limits<int>::max()));
}

// Owned objects may be missing when construction stopped partway.
template <class T>
void DeleteOwned(T*& owned)
{
    delete owned;
    owned = nullptr;
}

}  // namespace

const std::array<unsigned char, 208> DotFont = {
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // space
    0x08, 0x08, 0x08, 0x08, 0x08, 0x00, 0x08, 0x00,  // !
    0x12, 0x12, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // "
    0x14, 0x14, 0x3E, 0x14, 0x3E, 0x14, 0x14, 0x00,  // #
    0x04, 0x0E, 0x10, 0x0C, 0x02, 0x1C, 0x08, 0x00,  // $
    0x12, 0x02, 0x04, 0x0C, 0x08, 0x10, 0x12, 0x00,  // %
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // & (blank)
    0x08, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // '
    0x08, 0x10, 0x10, 0x10, 0x10, 0x10, 0x08, 0x00,  // (
    0x04, 0x02, 0x02, 0x02, 0x02, 0x02, 0x04, 0x00,  // )
    0x00, 0x22, 0x1C, 0x3E, 0x1C, 0x22, 0x00, 0x00,  // *
    0x00, 0x08, 0x08, 0x3E, 0x08, 0x08, 0x00, 0x00,  // +
    0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x08, 0x10,  // ,
    0x00, 0x00, 0x00, 0x3E, 0x00, 0x00, 0x00, 0x00,  // -
    0x00, 0x00, 0x00, 0x00, 0x00, 0x18, 0x18, 0x00,  // .
    0x02, 0x02, 0x04, 0x04, 0x08, 0x08, 0x10, 0x00,  // /
    0x1C, 0x22, 0x26, 0x2A, 0x32, 0x22, 0x1C, 0x00,  // 0
    0x08, 0x18, 0x08, 0x08, 0x08, 0x08, 0x1C, 0x00,  // 1
    0x1C, 0x22, 0x02, 0x04, 0x08, 0x10, 0x3E, 0x00,  // 2
    0x1C, 0x22, 0x02, 0x0C, 0x02, 0x22, 0x1C, 0x00,  // 3
    0x04, 0x0C, 0x14, 0x24, 0x3E, 0x04, 0x04, 0x00,  // 4
    0x3E, 0x20, 0x20, 0x3C, 0x02, 0x22, 0x1C, 0x00,  // 5
    0x1C, 0x20, 0x20, 0x3C, 0x22, 0x22, 0x1C, 0x00,  // 6
    0x3E, 0x22, 0x02, 0x04, 0x08, 0x08, 0x08, 0x00,  // 7
    0x1C, 0x22, 0x22, 0x1C, 0x22, 0x22, 0x1C, 0x00,  // 8
    0x1C, 0x22, 0x22, 0x1E, 0x02, 0x02, 0x1C, 0x00,  // 9
};

unsigned char DotFontRow(unsigned char code, int row)
{
    if (code < DotFontFirst || code > DotFontLast) return 0;
    return DotFont[static_cast<std::size_t>((code - DotFontFirst) * DotFontRows + row)];
}

// ---------------------------------------------------------------------------------------------
// TScrollThread

QV_DEFINE_CLASS(TScrollThread, Classes::TThread, "ledScroller", nullptr, nullptr)

TScrollThread::TScrollThread(TLedScroller* scroller) : Classes::TThread(true), Scroller(scroller)
{
    TimeOutEvent = new Syncobjs::TEvent(nullptr, false, false, "TScrollerTimeOutEvent");
    try {
        StepTaken = new Syncobjs::TEvent(nullptr, false, false, "TScrollerStepTaken");
        StepWindow = Windows::AllocateHWnd(this);
    } catch (...) {
        delete StepTaken;
        delete TimeOutEvent;
        throw;
    }
}

TScrollThread::~TScrollThread()
{
    Stop();
    WaitFor();
    Windows::DeallocateHWnd(StepWindow);
    delete StepTaken;
    delete TimeOutEvent;
}

// Ends the loop at its next test, waking it from a pause, from its wait and from waiting for a
// queued step to be taken.
void TScrollThread::Stop()
{
    Terminate();
    StepPending.store(false);
    StepTaken->SetEvent();
    TimeOutEvent->SetEvent();
}

std::uint32_t TScrollThread::NextInterval() const
{
    const int interval = Scroller->ScrollTimer.load(std::memory_order_relaxed);
    return interval < 0 ? Windows::INFINITE : static_cast<std::uint32_t>(interval);
}

void TScrollThread::Execute()
{
    for (;;) {
        WaitWhileSuspended();
        if (Terminated()) return;
        if (TimeOutEvent->WaitFor(NextInterval()) != Syncobjs::wrTimeout) continue;
        WaitWhileSuspended();
        if (Terminated()) return;
        PostStep();
    }
}

void TScrollThread::PostStep()
{
    // A step still queued takes the place of this one; waiting for it keeps an interval of 0
    // from spinning while the UI thread is busy. A signal left from a step taken earlier ends the
    // wait at once, and the next time-out looks again.
    if (StepPending.exchange(true)) {
        StepTaken->WaitFor(Windows::INFINITE);
        return;
    }
    Windows::PostMessage(StepWindow, CM_SCROLLSTEP);
}

void TScrollThread::Dispatch(void* message)
{
    if (static_cast<Messages::TMessage*>(message)->Msg == CM_SCROLLSTEP) {
        RunStep();
        return;
    }
    Classes::TThread::Dispatch(message);
}

void TScrollThread::RunStep()
{
    StepPending.store(false);
    StepTaken->SetEvent();
    // A step that was queued before a pause or before the end is dropped.
    if (GetSuspended() || Terminated()) return;
    try {
        Scroller->CopyWindow(Step);
        Step = Step >= Scroller->GetLastPosition() ? 0 : Step + 1;
    } catch (...) {
        // An error ends the scrolling as it would end the loop; the application reports it.
        Stop();
        throw;
    }
}

// ---------------------------------------------------------------------------------------------
// TLedScroller: construction, destruction, setters

QV_DEFINE_CLASS(TLedScroller, Controls::TCustomControl, "ledScroller",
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
    Font->Assign(value);
    GetCanvas()->GetFont()->Assign(value);
    RenderScrollBitmap();
}

void TLedScroller::SetBottomEdge(int value)
{
    BottomEdge = value;
    RenderScrollBitmap();
}

void TLedScroller::SetRightEdge(int value)
{
    RightEdge = value;
    RenderScrollBitmap();
}

void TLedScroller::SetImageLedOn(TBitmap* value) { SetLedPicture(ImageLedOn, value, DefaultLedOnColor); }

void TLedScroller::SetImageLedOff(TBitmap* value) { SetLedPicture(ImageLedOff, value, DefaultLedOffColor); }

// No picture stands for a solid square of the default colour. The platform's copy refuses a
// null source, and everything it would leave is overwritten here, so the copy is skipped.
void TLedScroller::SetLedPicture(TBitmap* picture, TBitmap* value, Graphics::TColor defaultColor)
{
    if (value)
        picture->Assign(value);
    else
        ApplyDefaultPicture(picture, defaultColor);
    RenderScrollBitmap();
}

void TLedScroller::ApplyDefaultPicture(TBitmap* picture, Graphics::TColor color)
{
    picture->SetWidth(DefaultPictureSide);
    picture->SetHeight(DefaultPictureSide);
    Graphics::TCanvas* canvas = picture->GetCanvas();
    canvas->GetBrush()->SetColor(color);
    canvas->FillRect(Rect(0, 0, DefaultPictureSide, DefaultPictureSide));
    TransparentBitmaps = false;
    if (Forms::TForm* form = dynamic_cast<Forms::TForm*>(GetOwner()))
        if (Forms::IDesigner* designer = form->GetDesigner()) designer->Modified();
}

void TLedScroller::SetScrolled(bool value)
{
    Scrolled = value;
    ScrollThread->Step = 0;
    RenderScrollBitmap();
}

void TLedScroller::SetText(AnsiString value)
{
    Text = std::move(value);
    ScrollThread->Step = 0;
    RenderScrollBitmap();
}

void TLedScroller::SetTransparentBitmaps(bool value)
{
    TransparentBitmaps = value;
    RenderScrollBitmap();
}

// ---------------------------------------------------------------------------------------------
// The scroll position

int TLedScroller::GetPosition() const { return ScrollThread->Step; }

void TLedScroller::SetPosition(int position)
{
    const int last = GetLastPosition();
    if (position < 0 || position > last) {
        const std::string& name = GetName().str();
        throw Sysutils::ERangeError("Scroll position " + std::to_string(position) + " of " + ClassName().str() +
                                    (name.empty() ? "" : " '" + name + "'") + " is outside 0.." +
                                    std::to_string(last));
    }
    ScrollThread->Step = position;
    Invalidate();
}

// Whole LED columns of the strip beyond those the control shows.
int TLedScroller::GetLastPosition() const
{
    if (CellWidth == 0) return 0;
    return std::max(0, ScrollBitmap->GetWidth() / CellWidth - GetWidth() / CellWidth);
}

// ---------------------------------------------------------------------------------------------
// The strip

TPixels TLedScroller::LeadIn() const { return TPixels{GetWidth()} + CellWidth - GetWidth() % CellWidth; }

TPixels TLedScroller::GlyphStart() const { return Scrolled ? LeadIn() : 0; }

void TLedScroller::SetPitch()
{
    CellWidth = Pitch(ImageLedOff->GetWidth(), RightEdge);
    CellHeight = Pitch(ImageLedOff->GetHeight(), BottomEdge);
}

void TLedScroller::RenderScrollBitmap()
{
    if (UseFont)
        RenderFontGlyphs();
    else
        RenderDotGlyphs();
    Invalidate();
}

void TLedScroller::RenderFontGlyphs()
{
    for (TBitmap* picture : {ImageLedOn, ImageLedOff}) {
        picture->SetTransparent(TransparentBitmaps);
        picture->SetTransparentMode(Graphics::tmAuto);
    }
    const auto textBitmap = std::make_unique<TBitmap>();
    Graphics::TCanvas* textCanvas = textBitmap->GetCanvas();
    textCanvas->GetFont()->Assign(Font);
    textCanvas->GetFont()->SetColor(Graphics::clBlack);
    textBitmap->SetWidth(textCanvas->TextWidth(Text));
    textBitmap->SetHeight(textCanvas->TextHeight(Text));
    textCanvas->TextOut(0, 0, Text);

    SetPitch();
    SetStripSize(textBitmap->GetWidth());
    StampUnlitGrid();
    const TPixels start = GlyphStart();
    // Column by column from the left, each from the top: where LEDs overlap, the later one wins.
    for (int x = 0; x < textBitmap->GetWidth(); ++x)
        for (int y = 0; y < textBitmap->GetHeight(); ++y)
            if (textBitmap->ScanLine(y)[x] == static_cast<std::uint32_t>(Graphics::clBlack))
                DrawLitLed(x, y, start);
}

void TLedScroller::RenderDotGlyphs()
{
    SetPitch();
    SetStripSize(TPixels{DotFontColumns} * Text.Length());
    StampUnlitGrid();
    const TPixels start = GlyphStart();
    for (int k = 0; k < Text.Length(); ++k) {
        const auto code = static_cast<unsigned char>(Text[k + 1]);
        for (int row = 0; row < DotFontRows; ++row) {
            const unsigned char bits = DotFontRow(code, row);
            for (int column = 0; column < DotFontColumns; ++column)
                if (bits & (0x40 >> column)) DrawLitLed(TPixels{DotFontColumns} * k + column, row, start);
        }
    }
}

// One strip pixel column of LEDs per glyph column, plus two control widths when scrolling.
void TLedScroller::SetStripSize(TPixels glyphColumns)
{
    ScrollBitmap->SetWidth(BitmapSide(glyphColumns * CellWidth + (Scrolled ? 2 * TPixels{GetWidth()} : 0)));
    ScrollBitmap->SetHeight(GetHeight());
}

// An LED that starts beyond the strip would be clipped away whole.
void TLedScroller::DrawLitLed(TPixels column, int row, TPixels start)
{
    const TPixels left = start + column * CellWidth;
    const TPixels top = TPixels{row} * CellHeight;
    if (left >= ScrollBitmap->GetWidth() || top >= ScrollBitmap->GetHeight()) return;
    ScrollBitmap->GetCanvas()->Draw(static_cast<int>(left), static_cast<int>(top), ImageLedOn);
}

// One column of unlit LEDs on Color, stamped across the strip; the last stamp is cut at the
// strip's right edge, so a band narrower than a cell shows what the rest of the strip shows.
void TLedScroller::StampUnlitGrid()
{
    const auto column = std::make_unique<TBitmap>();
    // Pixels of the column past the strip's right edge would never show.
    column->SetWidth(std::min(CellWidth, ScrollBitmap->GetWidth()));
    column->SetHeight(GetHeight());
    Graphics::TCanvas* columnCanvas = column->GetCanvas();
    columnCanvas->GetBrush()->SetColor(GetColor());
    columnCanvas->FillRect(Rect(0, 0, column->GetWidth(), column->GetHeight()));
    for (int i = 0; i < GetHeight() / CellHeight; ++i) columnCanvas->Draw(0, i * CellHeight, ImageLedOff);
    Graphics::TCanvas* stripCanvas = ScrollBitmap->GetCanvas();
    for (TPixels x = 0; x < ScrollBitmap->GetWidth(); x += CellWidth)
        stripCanvas->Draw(static_cast<int>(x), 0, column.get());
}

// ---------------------------------------------------------------------------------------------
// Painting, sizing, messages

// A window that starts beyond the strip holds none of its pixels.
// Where the window reaches past the strip's end the control shows Color, the strip's own
// background, so that a board wider than its strip looks the same whatever was there before.
// The strip is always as high as the control.
void TLedScroller::CopyWindow(int step)
{
    const TPixels left = TPixels{step} * CellWidth;
    const int shownWidth = BitmapSide(std::min<TPixels>(ScrollBitmap->GetWidth() - left, GetWidth()));
    Graphics::TCanvas* const canvas = GetCanvas();
    if (shownWidth > 0)
        canvas->CopyRect(Rect(0, 0, shownWidth, GetHeight()), ScrollBitmap->GetCanvas(),
                         Rect(static_cast<int>(left), 0, static_cast<int>(left) + shownWidth, GetHeight()));
    if (shownWidth == GetWidth()) return;
    canvas->GetBrush()->SetColor(GetColor());
    canvas->FillRect(Rect(shownWidth, 0, GetWidth(), GetHeight()));
}

void TLedScroller::Paint()
{
    Controls::TCustomControl::Paint();
    CopyWindow(ScrollThread->Step);
}

void TLedScroller::WMSize(Messages::TMessage&)
{
    ScrollThread->Step = 0;
    RenderScrollBitmap();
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
            "ImageLedOff", Typinfo::ClassTypeInfo("TBitmap", &TBitmap::StaticClass), "ImageLedOff",
            "SetImageLedOff"),
        MakeProp<&TLedScroller::Scrolled, &TLedScroller::SetScrolled>("Scrolled", Typinfo::BooleanTypeInfo(),
                                                                      "Scrolled", "SetScrolled", 0),
        MakeProp<&TLedScroller::ScrollTimer, &TLedScroller::ScrollTimer>(
            "ScrollTimer", Typinfo::IntegerTypeInfo(), "ScrollTimer", "ScrollTimer", 100),
        MakeProp<&TLedScroller::Text, &TLedScroller::SetText>("Text", Typinfo::AnsiStringTypeInfo(), "Text",
                                                              "SetText"),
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
