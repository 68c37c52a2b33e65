#pragma once
// Controls: position, size, colour, alignment and visibility (TControl), the window and children
// (TWinControl), and the canvas with a virtual Paint (TCustomControl).
#include <memory>
#include <vector>

#include "Graphics.hpp"
#include "Messages.hpp"
#include "Typinfo.hpp"
#include "Windows.hpp"

namespace Controls {

using Graphics::TColor;
using System::AnsiString;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
using TCursor = std::int16_t;
constexpr TCursor crDefault = 0;

PACKAGE const Typinfo::TTypeInfo* AlignTypeInfo();
PACKAGE const Typinfo::TTypeInfo* CursorTypeInfo();

class TWinControl;

class PACKAGE TControl : public Classes::TComponent {
    QV_DECLARE_CLASS();

public:
    explicit TControl(Classes::TComponent* owner);
    ~TControl() override;
    void Dispatch(void* message) override;

    TWinControl* GetParent() const { return parent_; }
    virtual void SetParent(TWinControl* parent);

    int GetLeft() const { return left_; }
    int GetTop() const { return top_; }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    void SetLeft(int left);
    void SetTop(int top);
    void SetWidth(int width);
    void SetHeight(int height);
    virtual void SetBounds(int left, int top, int width, int height);
    Classes::TRect GetClientRect() const { return Classes::Rect(0, 0, width_, height_); }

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
    // The bounds changed; windowed controls resize their surface and send WM_SIZE.
    virtual void BoundsChanged(bool sizeChanged);
    TColor color_ = Graphics::clWindow;

private:
    void ParentColorChanged();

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
    void Dispatch(void* message) override;
    void SetParent(TWinControl* parent) override;
    void Invalidate() override;

    int ControlCount() const { return static_cast<int>(controls_.size()); }
    TControl* GetControl(int index) const;

    // A window exists once the control is top-level or its parent has one.
    bool HandleAllocated() const { return handle_ != 0; }
    Windows::HWND GetHandle() const { return handle_; }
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
    virtual void CreateWnd();
    virtual void DestroyWnd();
    // WM_PAINT lands here; TCustomControl paints.
    virtual void PaintHandler();

private:
    friend class TControl;
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);

    std::vector<TControl*> controls_;
    Windows::HWND handle_ = 0;
};

class PACKAGE TCustomControl : public TWinControl {
    QV_DECLARE_CLASS();

public:
    explicit TCustomControl(Classes::TComponent* owner);
    ~TCustomControl() override;
    // Draws into the control's window; clips everything away while there is none.
    Graphics::TCanvas* GetCanvas() const { return canvas_.get(); }

protected:
    virtual void Paint();
    void PaintHandler() override;

private:
    std::unique_ptr<Graphics::TCanvas> canvas_;
};

void PACKAGE Initialize();
void PACKAGE Finalize();

}  // namespace Controls
