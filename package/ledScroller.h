#pragma once
// TLedScroller: a line of text shown as a grid of LED pictures, still or scrolling as a marquee.
//
// Ownership. TLedScroller(owner) puts the control among owner's components: an owner (a form,
// usually) deletes its components when it is deleted, the last inserted first. A parent
// (SetParent) only shows the control and is not an owner: deleting a parent leaves its children
// without one. A control made without an owner is the caller's to delete. The control owns its
// Font, its LED pictures, its strip and its scroll thread; SetFont, SetImageLedOn and
// SetImageLedOff copy what they are given, so the caller keeps (and frees) its own.
//
// Threading. Every member is for the UI thread only (the thread that initialized the units),
// except ScrollTimer, which any thread may write. The scroll thread only keeps time: after each
// ScrollTimer milliseconds it queues a step for the UI thread, and the step runs there, in the
// message loop: it draws the window at the position and advances the position. A step therefore
// never overlaps a paint, a setter or a rebuild, and a board scrolls only while the program runs
// its messages (Application->Run, HandleMessage or ProcessMessages). Deleting the control stops
// and joins the scroll thread at once and drops a step not yet run.
//
// Defaults. 100 x 24 pixels; Text and NextText empty, OnCycle unset, RepeatGap -1; Active, Scrolled and
// TransparentBitmaps off; BottomEdge and RightEdge 1; ScrollTimer 100 ms; UseFont on, with the platform's default font;
// Color clWindow, and the parent's while ParentColor is on, as it is at first. The LED pictures are empty until set;
// setting one to null gives a 2 x 2 square, aqua when lit and blue when unlit. LedPictures.h draws round ones.
//
// Drawing. The whole message is rendered once into the strip ScrollBitmap whenever something that
// shapes it changes; painting and scrolling only copy a control-sized window out of it. Where the
// window reaches past the strip's end, the unlit LEDs go on at the same pitch to the board's edge.
//
// Failures. A setter that changes the look works out the new strip before it stores anything: a
// value whose strip would exceed the bitmap limits raises EOutOfResources, saying in the user's
// terms what is too large, and leaves the control exactly as it was. A new size that cannot be
// rebuilt keeps the old strip and position and goes to Application->HandleException. An error in
// a step (an OnCycle handler's, or a NextText that can no longer be made) ends the scrolling and
// goes to the message loop's handler.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include <quorventa/Classes.hpp>
#include <quorventa/Controls.hpp>
#include <quorventa/Graphics.hpp>
#include <quorventa/Messages.hpp>
#include <quorventa/Syncobjs.hpp>
#include <quorventa/Windows.hpp>

namespace Ledscroller {

using System::AnsiString;

class TScrollThread;
struct TLook;
struct TBoard;
struct TStripPlan;
namespace Strip {
class TUnlitGrid;
}

class PACKAGE TLedScroller : public Controls::TCustomControl {
    QV_DECLARE_CLASS();

public:
    explicit TLedScroller(Classes::TComponent* owner);
    ~TLedScroller() override;

    void Dispatch(void* message) override;
    // Renders the strip again from the present properties and asks for a repaint; the setters do
    // this themselves, a change made to GetFont() or a picture in place needs it. A strip that
    // cannot be made raises EOutOfResources before anything is drawn.
    void RenderScrollBitmap();
    void WMSize(Messages::TMessage& message);

    // With Scrolled on, starts (true) or pauses (false) the scroll thread.
    void SetActive(bool value);
    // Null raises EConvertError.
    void SetFont(Graphics::TFont* value);
    void SetBottomEdge(int value);
    void SetRightEdge(int value);
    // Null stands for the default square of the LED's default colour, and turns
    // TransparentBitmaps off.
    void SetImageLedOn(Graphics::TBitmap* value);
    void SetImageLedOff(Graphics::TBitmap* value);
    void SetScrolled(bool value);
    void SetText(AnsiString value);
    // A text for the end of the present pass: at the wrap it is applied as SetText applies a text
    // (rebuild, position 0), before OnCycle runs, so that a feed's items follow each other. On a
    // board that is not scrolling (Scrolled or Active off) it applies at once. Set again before
    // the wrap, the later wins; empty means none and withdraws a waiting one. A text whose strip
    // cannot be made raises EOutOfResources at once, changing nothing; should it fail at the wrap
    // all the same (the look changed meanwhile), it is dropped and the step's error is raised.
    void SetNextText(AnsiString value);
    // Rebuilds the strip with a new text and keeps the position, so that a clock keeps sliding
    // and a departure line keeps its place; a position past the new cycle's last wraps to 0 at the
    // next step, as after any rebuild that shortens the cycle. Fails as SetText does.
    void ReplaceText(AnsiString value);
    // -1: the message slides out whole before it enters again. N >= 0, on a scrolled board: a
    // continuous ticker, the message followed by N unlit LED columns, again and again, one cycle
    // being one message and its gap (GetLastPosition() is the message's LED columns plus N, less
    // one). Position 0 shows the message's first LED column at the board's left edge, and the
    // repeats to its right; every step, the wrap included, moves the picture by one LED column,
    // and no window is blank except where a gap at least as wide as the board fills it. The
    // strip holds one message and gap and a board's width more. Unscrolled boards ignore it. The
    // position is kept, as by ReplaceText. Below -1 raises ERangeError naming the value; a gap
    // whose strip cannot be made raises EOutOfResources; both change nothing.
    void SetRepeatGap(int value);
    // On: the pictures' bottom-left colour is left undrawn. A rebuild from the Font applies it;
    // one from the dot font keeps the pictures' transparency as it was.
    void SetTransparentBitmaps(bool value);

    bool GetActive() const { return Active; }
    Graphics::TFont* GetFont() const { return Font; }
    int GetBottomEdge() const { return BottomEdge; }
    int GetRightEdge() const { return RightEdge; }
    bool GetScrolled() const { return Scrolled; }
    Graphics::TBitmap* GetImageLedOn() const { return ImageLedOn; }
    Graphics::TBitmap* GetImageLedOff() const { return ImageLedOff; }
    const AnsiString& GetText() const { return Text; }
    const AnsiString& GetNextText() const { return NextText; }
    int GetRepeatGap() const { return RepeatGap; }
    bool GetTransparentBitmaps() const { return TransparentBitmaps; }
    // The LED pitch: the unlit picture's side plus the edge, at least 1; 0 before the first rebuild.
    int GetCellWidth() const { return CellWidth; }
    int GetCellHeight() const { return CellHeight; }
    Graphics::TBitmap* GetScrollBitmap() const { return ScrollBitmap; }
    // The worker; its members are the package's own.
    TScrollThread* GetScrollThread() const { return ScrollThread; }

    // The scroll position in LED columns: the window that a paint draws, and that the next scroll
    // step draws before it advances. SetText, SetScrolled and a new size reset it to 0; a rebuild
    // that shortens the cycle may leave it past the end, and the next step then wraps it to 0.
    int GetPosition() const;
    // Raises ERangeError naming the position outside 0..GetLastPosition(), changing nothing;
    // otherwise moves there and asks for a repaint.
    void SetPosition(int position);
    // The last position of the cycle, after which a step wraps to 0. Scrolled, the first at which
    // no lit LED of the message is left on the board, so that it slides out whole before it
    // enters again; unscrolled, the one whose window reaches the strip's end, 0 when the strip is
    // no wider than the control. A ticker (see SetRepeatGap) has one position per LED column of
    // its message and gap.
    int GetLastPosition() const;

    // Milliseconds between scroll steps, written straight into the member: the scroll thread
    // reads it afresh before each wait, so a new value applies from the next wait on. A negative
    // interval takes no step; while it lasts the thread looks at it again every 250 ms, so a
    // corrected value takes effect within that time.
    std::atomic<int> ScrollTimer{100};
    // Called on the UI thread each time a scroll step has drawn the last position of the cycle
    // and wraps to 0, after a NextText is applied and before position 0 is drawn. The handler may
    // set Text, NextText or anything else; what it throws ends the scrolling (see Failures).
    std::function<void(TLedScroller& sender)> OnCycle;
    // Glyph source of the next rebuild: the Font when true, the built-in dot font when false.
    bool UseFont = true;

    static const Typinfo::TPropList* OwnProperties();

protected:
    // Draws the window at the position. An override that draws more calls this first.
    void Paint() override;
    // A form stored with Active and Scrolled both on starts scrolling once it is read. An
    // override calls this.
    void Loaded() override;

private:
    friend class TScrollThread;
    class TLookBackup;

    QV_INTERNAL void DestroyOwned();
    QV_INTERNAL std::string Described() const;
    QV_INTERNAL void SetLedPicture(bool lit, Graphics::TBitmap* value);
    QV_INTERNAL static std::unique_ptr<Graphics::TBitmap> DefaultPicture(const Graphics::TBitmap& current,
                                                                         Graphics::TColor color);
    QV_INTERNAL void NotifyDesigner();
    QV_INTERNAL TLook CurrentLook() const;
    QV_INTERNAL TBoard Board() const;
    QV_INTERNAL void ApplyLook(const TLook& look);
    QV_INTERNAL void ChangeLook(const TLook& next, const std::string& tooLong, bool restart);
    QV_INTERNAL void Render(const TStripPlan& plan);
    QV_INTERNAL void RenderFontGlyphs(const TStripPlan& plan);
    QV_INTERNAL void RenderDotGlyphs(const TStripPlan& plan);
    QV_INTERNAL void LayOutStrip(const TStripPlan& plan);
    QV_INTERNAL void FinishStrip(Strip::TUnlitGrid& grid);
    QV_INTERNAL Strip::TUnlitGrid UnlitGrid(Graphics::TBitmap& grid) const;
    QV_INTERNAL void RenderWithRoom(const TStripPlan& plan, TLookBackup& backup);
    QV_INTERNAL void ShowUnlitGridAlone() noexcept;
    QV_INTERNAL void CopyWindow(int step);
    QV_INTERNAL bool Scrolls() const;
    QV_INTERNAL void Wrap();
    struct TRows {
        int Top;
        int First;
        int Count;
    };
    QV_INTERNAL TRows CentredRows(int height) const;
    QV_INTERNAL void ShowUnlitEdge(std::int64_t stripX, int x, const TRows& rows);

    bool Active = false;
    Graphics::TFont* Font = nullptr;
    int BottomEdge = 1;
    int RightEdge = 1;
    bool Scrolled = false;
    Graphics::TBitmap* ImageLedOn = nullptr;
    Graphics::TBitmap* ImageLedOff = nullptr;
    AnsiString Text;
    AnsiString NextText;
    int RepeatGap = -1;
    bool TransparentBitmaps = false;
    int CellWidth = 0;
    int CellHeight = 0;
    Graphics::TBitmap* ScrollBitmap = nullptr;
    TScrollThread* ScrollThread = nullptr;
    // Set with the strip: the x just past the message's last lit pixels, and the unlit grid,
    // EdgeWidth wide, that shows where the window reaches past the strip's end: the strip's own
    // left where that is the grid alone, else UnlitEdge.
    std::int64_t MessageEnd = 0;
    // A ticker's cycle in LED columns, its message and gap; 0 when the board is not a ticker.
    int RepeatColumns = 0;
    // The ticker's LED columns left of position 0's window.
    int LeadColumns = 0;
    int EdgeWidth = 0;
    bool EdgeInStrip = false;
    Graphics::TBitmap* UnlitEdge = nullptr;
    // Where a rebuild draws the column of unlit LEDs it repeats across the strip.
    Graphics::TBitmap* UnlitColumn = nullptr;
    // Empty; its canvas measures the text and gives its ink.
    Graphics::TBitmap* TextMeasure = nullptr;
};

// Paces a control's scrolling. Internal to the package.
class TScrollThread : public Classes::TThread {
    QV_DECLARE_INTERNAL_CLASS();

public:
    explicit TScrollThread(TLedScroller* scroller);
    // Ends a pause and the wait in progress at once, joins, and drops a step not yet run.
    ~TScrollThread() override;
    // Runs the step queued for the UI thread; the step's own work is on the UI thread.
    void Dispatch(void* message) override;

    // The control's scroll position; read and written on the UI thread only.
    int Step = 0;

protected:
    void Execute() override;

private:
    void Stop();
    bool WaitInterval();
    void WaitUntilStepTaken();
    void QueueStep();
    void HandBackStep();
    void RunStep();

    TLedScroller* const Scroller;
    Syncobjs::TEvent* TimeOutEvent = nullptr;
    // The utility window the steps are queued for; it lives and dies with this object.
    Windows::HWND StepWindow = 0;
    // This board's own handshake with the UI thread, so that handing a step back wakes this
    // thread alone. StepPending is true from queueing a step until the UI thread hands it back.
    std::mutex StepMutex;
    std::condition_variable StepTaken;
    bool StepPending = false;
};

// The built-in 6 x 8 dot font: the printable ASCII codes 0x20 to 0x7E, 8 row bytes each, column j
// is bit 0x40 >> j. Column 0 stays dark as the space between glyphs; the last row holds descenders.
constexpr unsigned char DotFontFirst = 0x20;
constexpr unsigned char DotFontLast = 0x7E;
constexpr int DotFontColumns = 6;
constexpr int DotFontRows = 8;
constexpr std::size_t DotFontBytes = (DotFontLast - DotFontFirst + 1) * DotFontRows;
extern const std::array<unsigned char, DotFontBytes> DotFont;

PACKAGE void Register();
PACKAGE void Initialize();
PACKAGE void Finalize();

}  // namespace Ledscroller
