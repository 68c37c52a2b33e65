#pragma once
// TLedScroller: a line of text shown as a grid of LED pictures, still or scrolling as a marquee.
//
// The whole message is rendered once into the strip ScrollBitmap whenever something that shapes
// it changes; painting and scrolling only copy a control-sized window out of it. The scroll
// thread only keeps time: after each interval it posts a step to the UI thread, which copies the
// window and advances Step, so a step never overlaps a paint, a rebuild or a reset of Step.
#include <array>
#include <atomic>
#include <cstdint>

#include <quorventa/Classes.hpp>
#include <quorventa/Controls.hpp>
#include <quorventa/Graphics.hpp>
#include <quorventa/Messages.hpp>
#include <quorventa/Syncobjs.hpp>
#include <quorventa/Windows.hpp>

namespace Ledscroller {

using System::AnsiString;

class TLedScroller;

// Paces a control's scrolling. Internal to the package.
class TScrollThread : public Classes::TThread {
    QV_DECLARE_INTERNAL_CLASS();

public:
    explicit TScrollThread(TLedScroller* scroller);
    // Ends a pause and the wait in progress at once, joins, and drops a step not yet run.
    ~TScrollThread() override;
    // Runs the step posted by the scroll thread; the step's own work is on the UI thread.
    void Dispatch(void* message) override;

    // The scroll position in LED columns; read and written on the UI thread only.
    int Step = 0;

protected:
    void Execute() override;

private:
    void Stop();
    void PostStep();
    void RunStep();
    std::uint32_t NextInterval() const;

    TLedScroller* const Scroller;
    Syncobjs::TEvent* TimeOutEvent = nullptr;
    // The utility window the steps are posted to; it lives and dies with this object.
    Windows::HWND StepWindow = 0;
    // True from posting a step until the UI thread takes it: at most one step is ever queued.
    std::atomic<bool> StepPending{false};
    // Set when the UI thread takes a step (or the worker must stop), for the worker that waits for
    // it; an event, not an atomic wait, which not every target's library can be woken from.
    Syncobjs::TEvent* StepTaken = nullptr;
};

class PACKAGE TLedScroller : public Controls::TCustomControl {
    QV_DECLARE_CLASS();

public:
    explicit TLedScroller(Classes::TComponent* owner);
    ~TLedScroller() override;

    void Dispatch(void* message) override;
    void RenderScrollBitmap();
    void WMSize(Messages::TMessage& message);

    void SetActive(bool value);
    void SetFont(Graphics::TFont* value);
    void SetBottomEdge(int value);
    void SetRightEdge(int value);
    void SetImageLedOn(Graphics::TBitmap* value);
    void SetImageLedOff(Graphics::TBitmap* value);
    void SetScrolled(bool value);
    void SetText(AnsiString value);
    void SetTransparentBitmaps(bool value);

    bool GetActive() const { return Active; }
    Graphics::TFont* GetFont() const { return Font; }
    int GetBottomEdge() const { return BottomEdge; }
    int GetRightEdge() const { return RightEdge; }
    bool GetScrolled() const { return Scrolled; }
    Graphics::TBitmap* GetImageLedOn() const { return ImageLedOn; }
    Graphics::TBitmap* GetImageLedOff() const { return ImageLedOff; }
    const AnsiString& GetText() const { return Text; }
    bool GetTransparentBitmaps() const { return TransparentBitmaps; }
    int GetCellWidth() const { return CellWidth; }
    int GetCellHeight() const { return CellHeight; }
    Graphics::TBitmap* GetScrollBitmap() const { return ScrollBitmap; }
    TScrollThread* GetScrollThread() const { return ScrollThread; }

    // Milliseconds between scroll steps, written straight into the member: the scroll thread
    // reads it afresh before each wait, so a new value applies from the next wait on.
    std::atomic<int> ScrollTimer{100};
    // Glyph source of the next rebuild: the Font when true, the built-in dot font when false.
    bool UseFont = true;

    static const Typinfo::TPropList* OwnProperties();

protected:
    void Paint() override;
    // A form stored with Active and Scrolled both on starts scrolling once it is read.
    QV_INTERNAL void Loaded() override;

private:
    friend class TScrollThread;

    QV_INTERNAL void DestroyOwned();
    QV_INTERNAL void SetLedPicture(Graphics::TBitmap* picture, Graphics::TBitmap* value, Graphics::TColor defaultColor);
    QV_INTERNAL void ApplyDefaultPicture(Graphics::TBitmap* picture, Graphics::TColor color);
    QV_INTERNAL void CopyWindow(int step);
    QV_INTERNAL void RenderFontGlyphs();
    QV_INTERNAL void RenderDotGlyphs();
    QV_INTERNAL void SetPitch();
    QV_INTERNAL void SetStripSize(std::int64_t glyphColumns);
    QV_INTERNAL void StampUnlitGrid();
    QV_INTERNAL void DrawLitLed(std::int64_t column, int row, std::int64_t start);
    QV_INTERNAL std::int64_t LeadIn() const;
    QV_INTERNAL std::int64_t GlyphStart() const;

    bool Active = false;
    Graphics::TFont* Font = nullptr;
    int BottomEdge = 1;
    int RightEdge = 1;
    bool Scrolled = false;
    Graphics::TBitmap* ImageLedOn = nullptr;
    Graphics::TBitmap* ImageLedOff = nullptr;
    AnsiString Text;
    bool TransparentBitmaps = false;
    int CellWidth = 0;
    int CellHeight = 0;
    Graphics::TBitmap* ScrollBitmap = nullptr;
    TScrollThread* ScrollThread = nullptr;
};

// The built-in 6 x 8 dot font: codes 0x20 to 0x39, 8 row bytes each, column j is bit 0x40 >> j.
constexpr unsigned char DotFontFirst = 0x20;
constexpr unsigned char DotFontLast = 0x39;
constexpr int DotFontColumns = 6;
constexpr int DotFontRows = 8;
extern const std::array<unsigned char, 208> DotFont;
// The row byte of a character, 0 for a character without a glyph.
unsigned char DotFontRow(unsigned char code, int row);

PACKAGE void Register();
PACKAGE void Initialize();
PACKAGE void Finalize();

}  // namespace Ledscroller
