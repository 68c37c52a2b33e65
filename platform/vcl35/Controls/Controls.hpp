#pragma once
// Controls: position, size, colour, alignment and visibility (TControl), the window and children
// (TWinControl), and the canvas with a virtual Paint (TCustomControl).
//
// Sections: alignment and cursor types; TControl; TWinControl; TCustomControl.
//
// Ownership: the owner (Classes::TComponent) frees a control; the parent only shows it. A parent
// that goes first leaves its children detached and without windows, and a child that goes first
// leaves its parent's list.
//
// Threads: controls are made, changed, painted and freed on the UI thread only (Windows), since
// their windows are. Another thread asks for work with Windows::PostMessage to a window of its own.
#include <memory>
#include <vector>

#include <quorventa/Graphics.hpp>
#include <quorventa/Messages.hpp>
#include <quorventa/Typinfo.hpp>
#include <quorventa/Windows.hpp>

namespace Controls {

using Graphics::TColor;
using System::AnsiString;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
using TCursor = std::int16_t;
constexpr TCursor crDefault = 0;

PACKAGE const Typinfo::TTypeInfo* AlignTypeInfo();
PACKAGE const Typinfo::TTypeInfo* CursorTypeInfo();

class TWinControl;

// A new control: bounds (0, 0, 0, 0), no parent, Color clWindow taken from the parent
// (ParentColor on), Visible, alNone, crDefault, no hint, help context 0.
class PACKAGE TControl : public Classes::TComponent {
    QV_DECLARE_CLASS();

public:
    explicit TControl(Classes::TComponent* owner);
    ~TControl() override;
    void Dispatch(void* message) override;

    TWinControl* GetParent() const { return parent_; }
    // Moves the control onto the parent's list (null takes it off); the owner stays. A parent that
    // lies on this control raises EInvalidOperation naming both, and nothing changes.
    virtual void SetParent(TWinControl* parent);

    int GetLeft() const { return left_; }
    int GetTop() const { return top_; }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    void SetLeft(int left);
    void SetTop(int top);
    void SetWidth(int width);
    void SetHeight(int height);
    // A negative width or height raises ERangeError naming the control; nothing changes then.
    virtual void SetBounds(int left, int top, int width, int height);
    Classes::TRect GetClientRect() const { return Classes::Rect(0, 0, width_, height_); }
    // In the parent's coordinates.
    Classes::TRect GetBoundsRect() const { return Classes::Rect(left_, top_, left_ + width_, top_ + height_); }

    TColor GetColor() const { return color_; }
    // Turns ParentColor off.
    void SetColor(TColor color);
    bool GetParentColor() const { return parentColor_; }
    // On: takes the parent's colour now and whenever it changes.
    void SetParentColor(bool parentColor);
    // Colour is stored only when it is not taken from the parent.
    bool IsColorStored() const { return !parentColor_; }

    bool GetVisible() const { return visible_; }
    void SetVisible(bool visible);
    TAlign GetAlign() const { return align_; }
    void SetAlign(TAlign align);

    TCursor GetCursor() const { return cursor_; }
    void SetCursor(TCursor cursor) { cursor_ = cursor; }
    const AnsiString& GetHint() const { return hint_; }
    void SetHint(const AnsiString& hint) { hint_ = hint; }
    int GetHelpContext() const { return helpContext_; }
    void SetHelpContext(int helpContext) { helpContext_ = helpContext; }

    // Asks for a repaint of the whole control, which comes later on the UI thread.
    virtual void Invalidate();
    // Sends the message to this control's Dispatch at once and gives back its Result.
    std::intptr_t Perform(std::uint32_t msg, std::intptr_t wParam = 0, std::intptr_t lParam = 0);

    // Rows that derived classes add to re-publish these base properties.
    static Typinfo::TPropInfo AlignProperty();
    static Typinfo::TPropInfo ColorProperty();
    static Typinfo::TPropInfo ParentColorProperty();
    static Typinfo::TPropInfo VisibleProperty();
    static const Typinfo::TPropList* OwnProperties();

protected:
    // The bounds are stored; windowed controls send WM_SIZE for a new size.
    virtual void BoundsChanged(bool sizeChanged);
    TColor color_ = Graphics::clWindow;

private:
    friend class TWinControl;
    void ParentColorChanged();
    void NotifyParent();

    TWinControl* parent_ = nullptr;
    int left_ = 0;
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool parentColor_ = true;
    bool visible_ = true;
    TAlign align_ = alNone;
    TCursor cursor_ = crDefault;
    AnsiString hint_;
    int helpContext_ = 0;
};

class PACKAGE TWinControl : public TControl {
    QV_DECLARE_CLASS();

public:
    explicit TWinControl(Classes::TComponent* owner);
    ~TWinControl() override;
    // WM_WINDOWPOSCHANGED, from a backend whose desktop resized the window, sets the bounds.
    void Dispatch(void* message) override;
    // With a parent that has a window the control gets one (and so do its windowed children);
    // without, it loses it. Top-level controls keep theirs.
    void SetParent(TWinControl* parent) override;
    // Resizes the surface first, so that a size the backend refuses changes nothing.
    void SetBounds(int left, int top, int width, int height) override;
    void Invalidate() override;
    // Runs the pending paints of this window and its children now.
    void Update();

    int ControlCount() const { return static_cast<int>(controls_.size()); }
    TControl* GetControl(int index) const;

    // A window exists once the control is top-level or its parent has one.
    bool HandleAllocated() const { return handle_ != 0; }
    Windows::HWND GetHandle() const { return handle_; }
    // Creates the window, and the parents' first; raises EInvalidOperation for a control that is
    // neither top-level nor on a parent.
    void HandleNeeded();
    Windows::TWindowSurface* GetSurface() const;

    // Lays the children out by their Align, in the order top, bottom, left, right, client.
    void AlignControls();
    // Draws this window's pixels, then its visible children's, onto canvas at (x, y).
    void PaintTo(Graphics::TCanvas& canvas, int x, int y);

protected:
    // Top-level windows (forms) have a window without a parent.
    virtual bool IsTopLevel() const { return false; }
    void BoundsChanged(bool sizeChanged) override;
    // Allocates the handle and its surface at the control's size, queues a first paint, sends one
    // WM_SIZE for that size, then makes the windowed children's windows.
    virtual void CreateWnd();
    // The children's windows first; their queued messages go with them.
    virtual void DestroyWnd();
    // WM_PAINT lands here: fills the window with Color. TCustomControl paints instead.
    virtual void PaintHandler();
    // Draws into the window's surface; clips everything away while there is none.
    Graphics::TCanvas& GetWindowCanvas() const { return *windowCanvas_; }

private:
    friend class TControl;
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);
    // A child was added, removed, moved, resized, realigned or shown or hidden.
    void ControlChanged();
    void NotifyControls(std::uint32_t msg);
    // Tells the window's surface where it sits, for backends that compose windows.
    void PlaceWindow();
    void SendSize();
    void PaintClipped(Graphics::TCanvas& canvas, int x, int y, const Classes::TRect& clip);

    std::vector<TControl*> controls_;
    Windows::HWND handle_ = 0;
    std::unique_ptr<Graphics::TCanvas> windowCanvas_;
    // Set while AlignControls places the children, whose own changes must not realign again.
    bool aligning_ = false;
};

class PACKAGE TCustomControl : public TWinControl {
    QV_DECLARE_CLASS();

public:
    explicit TCustomControl(Classes::TComponent* owner);
    ~TCustomControl() override;
    // Draws into the control's window; clips everything away while there is none. The control
    // keeps the canvas for its whole life.
    Graphics::TCanvas* GetCanvas() const { return &GetWindowCanvas(); }

protected:
    // Called for WM_PAINT; the window is not cleared first. The base draws nothing.
    virtual void Paint();
    void PaintHandler() override;
};

void PACKAGE Initialize();
void PACKAGE Finalize();

}  // namespace Controls
