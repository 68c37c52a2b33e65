/*
 * Keeps a tree of controls consistent: a child's new bounds, visibility or alignment travel up to
 * its parent, which lays out its aligned children again and asks for a repaint, while colour
 * changes travel down as messages. Perform wraps a change in a message and Dispatch acts on it at
 * once, so windowed controls extend the plain behaviour by overriding Dispatch. A windowed control
 * also holds a window handle with a surface that follows its bounds. Below a top-level control, a
 * window is created once the parent has one, parents first, and is destroyed children first.
 */
#include <quorventa/Controls.hpp>

#include <algorithm>
#include <limits>
#include <string>
#include <utility>

#include <quorventa/UnitCounter.hpp>

namespace Controls {

using Classes::TRect;
using Messages::TMessage;

namespace {

template <class T>
Classes::TComponent* Construct(Classes::TComponent* owner)
{
    return new T(owner);
}

TMessage& AsMessage(void* message) { return *static_cast<TMessage*>(message); }

std::string Describe(const TControl& control)
{
    const std::string& name = control.GetName().str();
    return control.ClassName().str() + (name.empty() ? "" : " " + Sysutils::Quoted(name));
}

// Zero is allowed. Callers check before they store or resize anything, so a refused size leaves
// the control as it was.
void CheckSize(const TControl& control, int width, int height)
{
    const auto check = [&](const char* what, int value) {
        if (value < 0)
            throw Sysutils::ERangeError(std::string(what) + " " + std::to_string(value) + " of " + Describe(control) +
                                        " is negative");
    };
    check("Width", width);
    check("Height", height);
}

// Null for a control without a window of its own; the loops over children use this to skip such
// controls.
TWinControl* AsWinControl(TControl* control) { return dynamic_cast<TWinControl*>(control); }

// WM_SIZE's LParam: the width in the low word, the height in the high word.
std::intptr_t PackSize(int width, int height)
{
    // The masks keep a large width out of the height's bits, and the unsigned type lets a height
    // above 32767 shift without signed overflow. Width 300 and height 200 give 0x00C8012C.
    return static_cast<std::intptr_t>((static_cast<std::uint32_t>(width) & 0xFFFF) |
                                      ((static_cast<std::uint32_t>(height) & 0xFFFF) << 16));
}

// Places one aligned child in what is left of the parent's client area and takes its room.
void PlaceAligned(TControl& control, TRect& rest)
{
    // In a rest of 200 by 100, an alTop child 30 high gets (0, 0, 200, 30); an alLeft child 50
    // wide then gets (0, 30, 50, 70), and an alClient child the remaining (50, 30, 150, 70), each
    // as left, top, width, height.
    const int width = control.GetWidth();
    const int height = control.GetHeight();
    // Children larger than the parent can turn the rest inside out: a 130 high alTop child in a
    // height of 100 leaves -30. SetBounds raises on a negative size, so the rest counts as 0 here.
    const int restWidth = std::max(0, rest.Width());
    const int restHeight = std::max(0, rest.Height());
    switch (control.GetAlign()) {
    case alTop:
        control.SetBounds(rest.Left, rest.Top, restWidth, height);
        rest.Top += height;
        break;
    case alBottom:
        control.SetBounds(rest.Left, rest.Bottom - height, restWidth, height);
        rest.Bottom -= height;
        break;
    case alLeft:
        control.SetBounds(rest.Left, rest.Top, width, restHeight);
        rest.Left += width;
        break;
    case alRight:
        control.SetBounds(rest.Right - width, rest.Top, width, restHeight);
        rest.Right -= width;
        break;
    // Takes no room from the rest, so several alClient children all get the same rectangle.
    case alClient:
        control.SetBounds(rest.Left, rest.Top, restWidth, restHeight);
        break;
    case alNone:
        break;
    }
}

// Sets a flag for the length of a scope and then restores the earlier value instead of clearing
// it, so that an inner guard does not end the protection of an outer one.
class TReentryGuard {
public:
    explicit TReentryGuard(bool& flag) : flag_(flag), old_(std::exchange(flag, true)) {}
    ~TReentryGuard() { flag_ = old_; }
    TReentryGuard(const TReentryGuard&) = delete;
    TReentryGuard& operator=(const TReentryGuard&) = delete;

private:
    bool& flag_;
    bool old_;
};

// Draws into a control's window surface, whatever surface the window has at the moment.
class TWindowCanvas final : public Graphics::TCanvas {
public:
    // Only stores the reference, so the canvas can be made while the control is still under
    // construction. The control must outlive it.
    explicit TWindowCanvas(const TWinControl& control) : control_(control) {}

    Graphics::TPixelBuffer Target() override
    {
        Windows::TWindowSurface* const surface = control_.GetSurface();
        return surface ? surface->Pixels() : Graphics::TPixelBuffer{};
    }

protected:
    void Changed(const TRect& area) override
    {
        if (Windows::TWindowSurface* const surface = control_.GetSurface()) surface->Present(area);
    }
    bool CopyShown(const TRect& area, const Graphics::TPixelBuffer& from, int x, int y) override
    {
        Windows::TWindowSurface* const surface = control_.GetSurface();
        return surface && surface->ShowCopy(area, from, x, y);
    }

private:
    const TWinControl& control_;
};

}  // namespace

const Typinfo::TTypeInfo* AlignTypeInfo()
{
    // The names stand in the order of TAlign's values, from alNone to alClient; a new alignment
    // needs its name at the same position and, if it comes last, a new upper bound.
    static const Typinfo::TTypeInfo info{"TAlign",
                                         Typinfo::TTypeKind::Enumeration,
                                         alNone,
                                         alClient,
                                         {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"}};
    return &info;
}

const Typinfo::TTypeInfo* CursorTypeInfo()
{
    static const Typinfo::TTypeInfo info{"TCursor", Typinfo::TTypeKind::Integer, std::numeric_limits<TCursor>::min(),
                                         std::numeric_limits<TCursor>::max()};
    return &info;
}

// ---- TControl ----

QV_DEFINE_CLASS(TControl, Classes::TComponent, "Controls", &Construct<TControl>, &TControl::OwnProperties)

TControl::TControl(Classes::TComponent* owner) : TComponent(owner) {}

// Takes the control off its parent's list so that no dangling pointer stays there. If the parent
// went first, its destructor has already set parent_ to null.
TControl::~TControl()
{
    if (parent_) parent_->RemoveControl(this);
}

void TControl::Dispatch(void* message)
{
    switch (AsMessage(message).Msg) {
    case Messages::CM_COLORCHANGED:
        Invalidate();
        break;
    // Comes from the parent's NotifyControls. A control that follows its parent takes the colour
    // and performs CM_COLORCHANGED on itself, which a windowed control passes on to its own
    // children.
    case Messages::CM_PARENTCOLORCHANGED:
        ParentColorChanged();
        break;
    default:
        TComponent::Dispatch(message);
    }
}

void TControl::SetParent(TWinControl* parent)
{
    if (parent == parent_) return;
    // The walk starts at the new parent itself, so a control cannot be put on itself either. A
    // cycle would make the recursive walks over the tree endless; the check comes before any
    // change.
    for (const TControl* ancestor = parent; ancestor; ancestor = ancestor->parent_)
        if (ancestor == this)
            throw Sysutils::EInvalidOperation(Describe(*this) + " cannot be put on " + Describe(*parent) +
                                              ", which lies on it");
    if (parent_) parent_->RemoveControl(this);
    // Set before InsertControl, because the insertion may align this control at once, and its
    // SetBounds then looks for the new parent.
    parent_ = parent;
    if (!parent_) return;
    parent_->InsertControl(this);
    ParentColorChanged();
}

// The single setters go through the virtual SetBounds, so a windowed control resizes its surface
// for them too.
void TControl::SetLeft(int left) { SetBounds(left, top_, width_, height_); }
void TControl::SetTop(int top) { SetBounds(left_, top, width_, height_); }
void TControl::SetWidth(int width) { SetBounds(left_, top_, width, height_); }
void TControl::SetHeight(int height) { SetBounds(left_, top_, width_, height); }

void TControl::SetBounds(int left, int top, int width, int height)
{
    CheckSize(*this, width, height);
    const bool sizeChanged = width != width_ || height != height_;
    // Also ends the exchange with the parent: aligning a child to the bounds it already has causes
    // no further notification.
    if (!sizeChanged && left == left_ && top == top_) return;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    BoundsChanged(sizeChanged);
    // The parent may overrule the new bounds: an alTop child set to width 50 in a parent 200 wide
    // is back at 200 when this returns.
    NotifyParent();
}

void TControl::BoundsChanged(bool) {}

void TControl::SetColor(TColor color)
{
    color_ = color;
    parentColor_ = false;
    Perform(Messages::CM_COLORCHANGED);
}

void TControl::SetParentColor(bool parentColor)
{
    // Turning it off keeps the present colour, since ParentColorChanged then returns at once.
    parentColor_ = parentColor;
    ParentColorChanged();
}

void TControl::ParentColorChanged()
{
    if (!parentColor_ || !parent_) return;
    // Written directly, because SetColor would turn parentColor_ off and the control would stop
    // following its parent.
    color_ = parent_->GetColor();
    Perform(Messages::CM_COLORCHANGED);
}

void TControl::SetVisible(bool visible)
{
    visible_ = visible;
    Perform(Messages::CM_VISIBLECHANGED, visible);
    // The parent gives a hidden child's room to the others, or takes it back, and repaints. The
    // control's own Invalidate cannot ask for that once visible_ is false.
    NotifyParent();
}

void TControl::SetAlign(TAlign align)
{
    // Going back to alNone leaves the control at the bounds of its last alignment; only its
    // siblings are laid out anew.
    align_ = align;
    NotifyParent();
}

void TControl::NotifyParent()
{
    if (parent_) parent_->ControlChanged();
}

void TControl::Invalidate()
{
    // A control without a window has nothing of its own to repaint, so the request marks the
    // parent's whole window.
    if (parent_ && visible_) parent_->Invalidate();
}

std::intptr_t TControl::Perform(std::uint32_t msg, std::intptr_t wParam, std::intptr_t lParam)
{
    // The message lives on the stack and is handled before Perform returns, so a handler must not
    // keep a pointer to it.
    TMessage message{msg, wParam, lParam};
    Dispatch(&message);
    return message.Result;
}

Typinfo::TPropInfo TControl::AlignProperty()
{
    return Typinfo::MakeProp<&TControl::align_, &TControl::SetAlign>("Align", AlignTypeInfo(), "align_", "SetAlign",
                                                                     alNone);
}

Typinfo::TPropInfo TControl::ColorProperty()
{
    return Typinfo::StoredBy(Typinfo::MakeProp<&TControl::color_, &TControl::SetColor>(
                                 "Color", Graphics::ColorTypeInfo(), "color_", "SetColor", Graphics::clWindow),
                             "IsColorStored", [](const System::TObject& control) {
                                 // The cast is unchecked: this row belongs only in the property
                                 // lists of classes derived from TControl.
                                 return static_cast<const TControl&>(control).IsColorStored();
                             });
}

Typinfo::TPropInfo TControl::ParentColorProperty()
{
    return Typinfo::MakeProp<&TControl::parentColor_, &TControl::SetParentColor>(
        "ParentColor", Typinfo::BooleanTypeInfo(), "parentColor_", "SetParentColor", true);
}

Typinfo::TPropInfo TControl::VisibleProperty()
{
    return Typinfo::MakeProp<&TControl::visible_, &TControl::SetVisible>("Visible", Typinfo::BooleanTypeInfo(),
                                                                         "visible_", "SetVisible", true);
}

const Typinfo::TPropList* TControl::OwnProperties()
{
    using Typinfo::MakeProp;
    static const Typinfo::TPropList list{{
        MakeProp<&TControl::left_, &TControl::SetLeft>("Left", Typinfo::IntegerTypeInfo(), "left_", "SetLeft"),
        MakeProp<&TControl::top_, &TControl::SetTop>("Top", Typinfo::IntegerTypeInfo(), "top_", "SetTop"),
        MakeProp<&TControl::width_, &TControl::SetWidth>("Width", Typinfo::IntegerTypeInfo(), "width_", "SetWidth"),
        MakeProp<&TControl::height_, &TControl::SetHeight>("Height", Typinfo::IntegerTypeInfo(), "height_",
                                                           "SetHeight"),
        MakeProp<&TControl::cursor_, &TControl::SetCursor>("Cursor", CursorTypeInfo(), "cursor_", "SetCursor",
                                                           crDefault),
        MakeProp<&TControl::hint_, &TControl::SetHint>("Hint", Typinfo::AnsiStringTypeInfo(), "hint_", "SetHint"),
        MakeProp<&TControl::helpContext_, &TControl::SetHelpContext>("HelpContext", Typinfo::IntegerTypeInfo(),
                                                                     "helpContext_", "SetHelpContext", 0),
    }};
    return &list;
}

// ---- TWinControl ----

QV_DEFINE_CLASS(TWinControl, TControl, "Controls", &Construct<TWinControl>, nullptr)

TWinControl::TWinControl(Classes::TComponent* owner)
    : TControl(owner), windowCanvas_(std::make_unique<TWindowCanvas>(*this))
{
}

// Children that outlive their parent stay, detached and without windows; their owner frees them.
TWinControl::~TWinControl()
{
    // Comes first, while the children are still listed, so that their windows go too. Within a
    // destructor an override in a derived class is no longer reached.
    DestroyWnd();
    // Cleared directly, since SetParent would erase from the list being walked. Children owned by
    // this control are deleted later, in TComponent's destructor, and must not reach back for a
    // parent by then.
    for (TControl* control : controls_) control->parent_ = nullptr;
}

void TWinControl::Dispatch(void* message)
{
    switch (AsMessage(message).Msg) {
    case Messages::WM_PAINT:
        PaintHandler();
        break;
    case Messages::WM_SIZE:
        AlignControls();
        break;
    case Messages::WM_WINDOWPOSCHANGED:
        // LParam carries a pointer to the new rectangle, and a null one is ignored. The edges (10,
        // 20, 110, 70) become SetBounds(10, 20, 100, 50).
        if (const auto* const bounds = reinterpret_cast<const TRect*>(AsMessage(message).LParam))
            SetBounds(bounds->Left, bounds->Top, bounds->Width(), bounds->Height());
        break;
    case Messages::CM_VISIBLECHANGED:
        PlaceWindow();
        TControl::Dispatch(message);
        break;
    case Messages::CM_COLORCHANGED:
        // color_ already holds the new colour here, so children with ParentColor on can copy it. A
        // child with its own colour ignores the message, which leaves everything below it
        // unchanged as well.
        NotifyControls(Messages::CM_PARENTCOLORCHANGED);
        TControl::Dispatch(message);
        break;
    default:
        TControl::Dispatch(message);
    }
}

void TWinControl::SetParent(TWinControl* parent)
{
    TWinControl* const old = GetParent();
    if (parent == old) return;
    TControl::SetParent(parent);
    // A top-level control has its window independently of any parent, so a change of parent
    // neither creates nor destroys it.
    if (IsTopLevel()) return;
    try {
        if (parent && parent->HandleAllocated()) {
            HandleNeeded();
            // HandleNeeded does nothing for a control that already has a window, as when it moves
            // between two windowed parents; this call then ties its surface to the new parent's.
            PlaceWindow();
        } else {
            DestroyWnd();
        }
    } catch (...) {
        // CreateWnd can fail after handle_ is set, while it makes the children's windows, so what
        // was made is taken down before the control returns to its old parent.
        DestroyWnd();
        TControl::SetParent(old);
        throw;
    }
}

void TWinControl::SetBounds(int left, int top, int width, int height)
{
    CheckSize(*this, width, height);
    // The surface is resized before the bounds are stored: if Resize throws, the control still has
    // its old bounds. The size is checked above because the base class checks only after this
    // step.
    if (handle_ && (width != GetWidth() || height != GetHeight())) GetSurface()->Resize(width, height);
    TControl::SetBounds(left, top, width, height);
}

void TWinControl::BoundsChanged(bool sizeChanged)
{
    PlaceWindow();
    if (!sizeChanged) return;
    // Without a window there is no WM_SIZE to start the layout, so the children are aligned
    // directly; otherwise SendSize leads to AlignControls through Dispatch.
    if (!handle_) {
        AlignControls();
        return;
    }
    Invalidate();
    SendSize();
}

void TWinControl::PlaceWindow()
{
    Windows::TWindowSurface* const surface = GetSurface();
    if (!surface) return;
    // A top-level control is placed without a parent surface even if it has a parent.
    Windows::TWindowSurface* const parent = IsTopLevel() || !GetParent() ? nullptr : GetParent()->GetSurface();
    surface->Place(parent, GetBoundsRect(), GetVisible());
}

void TWinControl::SendSize()
{
    Windows::SendMessage(handle_, Messages::WM_SIZE, Messages::SIZE_RESTORED, PackSize(GetWidth(), GetHeight()));
}

void TWinControl::Invalidate()
{
    // Unlike the plain control's version, this marks only the control's own window and does not
    // turn to the parent. Without a window it does nothing.
    if (handle_) Windows::InvalidateWindow(handle_);
}

void TWinControl::Update()
{
    if (handle_) Windows::UpdateWindow(handle_);
    // Painting can run code that adds or removes children. The loop therefore uses an index and
    // reads the size anew, where an iterator could become invalid.
    for (std::size_t i = 0; i < controls_.size(); ++i)
        if (TWinControl* const child = AsWinControl(controls_[i])) child->Update();
}

TControl* TWinControl::GetControl(int index) const
{
    if (index < 0 || index >= ControlCount())
        throw Sysutils::ERangeError("Control index " + std::to_string(index) + " of " + Describe(*this) +
                                    " is outside 0.." + std::to_string(ControlCount() - 1));
    return controls_[static_cast<std::size_t>(index)];
}

// Climbs until it meets a top-level control or one whose parent has a window. That one's CreateWnd
// then calls HandleNeeded on its windowed children, and so on down to this control. A chain that
// ends in an ordinary control without a parent raises.
void TWinControl::HandleNeeded()
{
    if (handle_) return;
    if (!IsTopLevel()) {
        if (!GetParent()) throw Sysutils::EInvalidOperation(Describe(*this) + " has no parent window");
        if (!GetParent()->HandleAllocated()) {
            // The parent's window brings its children's, this one's included.
            GetParent()->HandleNeeded();
            return;
        }
    }
    CreateWnd();
}

Windows::TWindowSurface* TWinControl::GetSurface() const { return handle_ ? Windows::GetSurface(handle_) : nullptr; }

void TWinControl::CreateWnd()
{
    // Kept in a local until the surface exists, so that a failure frees the handle and
    // HandleAllocated stays false.
    const Windows::HWND handle = Windows::AllocateHWnd(this);
    try {
        Windows::CreateSurface(handle, IsTopLevel())->Resize(GetWidth(), GetHeight());
    } catch (...) {
        Windows::DeallocateHWnd(handle);
        throw;
    }
    // Must precede the calls below, which work on handle_. A child's HandleNeeded also tests it:
    // if it were still 0, child and parent would call each other without end.
    handle_ = handle;
    PlaceWindow();
    Invalidate();
    // As when the desktop system shows a window at its size: a control that builds its picture
    // on WM_SIZE gets its first one now.
    SendSize();
    // Comes after WM_SIZE, whose handler aligns the children, so their surfaces are made at the
    // aligned size.
    for (std::size_t i = 0; i < controls_.size(); ++i)
        if (TWinControl* const child = AsWinControl(controls_[i])) child->HandleNeeded();
}

void TWinControl::DestroyWnd()
{
    if (!handle_) return;
    for (TControl* control : controls_)
        if (TWinControl* const child = AsWinControl(control)) child->DestroyWnd();
    // Cleared before the handle is freed, so code that runs meanwhile sees a control without a
    // window, and a second DestroyWnd does nothing.
    const Windows::HWND handle = std::exchange(handle_, 0);
    // Finalizing the windowing unit frees every handle that is left.
    if (Windows::IsWindow(handle)) Windows::DeallocateHWnd(handle);
}

void TWinControl::PaintHandler()
{
    // The brush is set at each paint, so a change of colour needs only an Invalidate to show.
    windowCanvas_->GetBrush()->SetColor(GetColor());
    windowCanvas_->FillRect(GetClientRect());
}

void TWinControl::AlignControls()
{
    // SetBounds on a child calls back into ControlChanged; while the flag is set, that only asks
    // for a repaint and does not start another layout.
    const TReentryGuard guard(aligning_);
    TRect rest = GetClientRect();
    // One pass for each alignment, so alTop children span the full width even if an alLeft child
    // was inserted earlier. Within one alignment the order of insertion decides, and hidden
    // children take no room.
    for (const TAlign align : {alTop, alBottom, alLeft, alRight, alClient})
        for (std::size_t i = 0; i < controls_.size(); ++i) {
            TControl& control = *controls_[i];
            if (control.GetAlign() == align && control.GetVisible()) PlaceAligned(control, rest);
        }
}

void TWinControl::ControlChanged()
{
    if (!aligning_) AlignControls();
    Invalidate();
}

void TWinControl::NotifyControls(std::uint32_t msg)
{
    for (std::size_t i = 0; i < controls_.size(); ++i) controls_[i]->Perform(msg);
}

void TWinControl::InsertControl(TControl* control)
{
    // Inserted at the end: PaintClipped draws in list order, so later children cover earlier ones.
    controls_.push_back(control);
    ControlChanged();
}

void TWinControl::RemoveControl(TControl* control)
{
    // Erased before the layout, which therefore cannot touch a control under destruction. The
    // control's parent_ is left for the caller to deal with.
    std::erase(controls_, control);
    ControlChanged();
}

void TWinControl::PaintTo(Graphics::TCanvas& canvas, int x, int y) { PaintClipped(canvas, x, y, canvas.GetClipRect()); }

// Children are clipped to their parent's rectangle, as windows are.
void TWinControl::PaintClipped(Graphics::TCanvas& canvas, int x, int y, const TRect& clip)
{
    if (!GetSurface()) return;
    // A control of 100 by 50 at (10, 10) under the clip (0, 0, 60, 40) gives the area (10, 10, 60,
    // 40); subtracting x and y below turns it into the source rectangle (0, 0, 50, 30) of its own
    // window.
    const TRect area = Classes::Rect(x, y, x + GetWidth(), y + GetHeight()).Intersect(clip);
    if (area.IsEmpty()) return;
    canvas.CopyRect(area, windowCanvas_.get(),
                    Classes::Rect(area.Left - x, area.Top - y, area.Right - x, area.Bottom - y));
    for (TControl* control : controls_) {
        TWinControl* const child = AsWinControl(control);
        // Only children are tested for visibility, so the control on which PaintTo is called is
        // drawn even when hidden. Child positions are relative to the parent, hence the sums.
        if (child && child->GetVisible()) child->PaintClipped(canvas, x + child->GetLeft(), y + child->GetTop(), area);
    }
}

// ---- TCustomControl ----

QV_DEFINE_CLASS(TCustomControl, TWinControl, "Controls", &Construct<TCustomControl>, nullptr)

TCustomControl::TCustomControl(Classes::TComponent* owner) : TWinControl(owner) {}

TCustomControl::~TCustomControl() = default;

void TCustomControl::Paint() {}

// Does not call the inherited handler, so the background is not filled: a derived Paint must cover
// the whole client area itself.
void TCustomControl::PaintHandler() { Paint(); }

QV_COUNTING_UNIT_ENTRIES()

}  // namespace Controls
