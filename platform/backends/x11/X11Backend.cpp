#include <quorventa/X11Backend.hpp>

#include <algorithm>
#include <unordered_map>
#include <vector>

#include <quorventa/Messages.hpp>

#include "X11Display.hpp"

#include <X11/Xutil.h>

namespace X11 {

namespace {

using Classes::TRect;

TRect Offset(const TRect& rect, int x, int y)
{
    return Classes::Rect(rect.Left + x, rect.Top + y, rect.Right + x, rect.Bottom + y);
}

class TX11Backend;

// A window's pixels and its place in the window tree. A top-level surface also owns an X window
// and the picture shown in it: its own pixels with its visible children composed over them.
class TX11Surface final : public Windows::TWindowSurface {
public:
    TX11Surface(TX11Backend& backend, Windows::HWND handle, bool topLevel);
    ~TX11Surface() override;
    TX11Surface(const TX11Surface&) = delete;
    TX11Surface& operator=(const TX11Surface&) = delete;

    Graphics::TPixelBuffer Pixels() override { return pixels_.Pixels(); }
    void Resize(int width, int height) override;
    void Present(const TRect& area) override;
    void Place(Windows::TWindowSurface* parent, const TRect& bounds, bool visible) override;
    void SetCaption(const std::string& caption) override;

    // Desktop events of a top-level window.
    void Configured(int width, int height);
    // True when the event reports that the server has read a picture put from shared memory.
    bool TakeReadReport(const XEvent& event);
    void Exposed(const TRect& area);
    void Typed(XKeyEvent& key);
    void CloseRequested();

private:
    TRect ClientRect() const { return Classes::Rect(0, 0, pixels_.GetWidth(), pixels_.GetHeight()); }
    void Detach();
    void Compose(TScreenImage& image, const TRect& clip, int x, int y);
    void ComposeOwn(TScreenImage& image, const TRect& area, int x, int y);
    void Recompose(const TRect& area);
    void InvalidateUnder(const TRect& area, int x, int y) const;
    void UpdateMapping();

    TX11Backend& backend_;
    const Windows::HWND handle_;
    Graphics::TBitmap pixels_;
    TX11Surface* parent_ = nullptr;
    std::vector<TX11Surface*> children_;
    TRect bounds_;
    bool visible_ = true;
    // Top-level windows only.
    Window window_ = 0;
    TScreenImage screen_;
    int shownWidth_ = 1;
    int shownHeight_ = 1;
    bool mapped_ = false;
};

class TX11Backend final : public Windows::TWindowBackend {
public:
    TX11Backend(const std::string& displayName, TImageTransfer transfer)
        : display_(displayName, transfer == TImageTransfer::SharedMemoryWhereOffered)
    {
    }

    const char* Name() const override { return "x11"; }
    std::unique_ptr<Windows::TWindowSurface> CreateSurface(Windows::HWND window, bool topLevel) override
    {
        return std::make_unique<TX11Surface>(*this, window, topLevel);
    }
    int EventDescriptor() const override { return display_.Descriptor(); }
    void HandleEvents() override;

    TX11Display& Display() { return display_; }
    void AddTopLevel(Window window, TX11Surface* surface) { topLevels_[window] = surface; }
    void RemoveTopLevel(Window window) { topLevels_.erase(window); }

private:
    void Handle(XEvent& event);

    TX11Display display_;
    std::unordered_map<Window, TX11Surface*> topLevels_;
};

TX11Surface::TX11Surface(TX11Backend& backend, Windows::HWND handle, bool topLevel)
    : backend_(backend), handle_(handle), screen_(backend.Display())
{
    if (!topLevel) return;
    window_ = backend_.Display().CreateWindow();
    backend_.AddTopLevel(window_, this);
}

// Surfaces go in any order when the windowing unit ends, so links are cut from both sides.
TX11Surface::~TX11Surface()
{
    Detach();
    for (TX11Surface* child : children_) child->parent_ = nullptr;
    if (!window_) return;
    backend_.RemoveTopLevel(window_);
    backend_.Display().DestroyWindow(window_);
}

void TX11Surface::Detach()
{
    if (parent_) std::erase(parent_->children_, this);
    parent_ = nullptr;
}

void TX11Surface::Resize(int width, int height)
{
    pixels_.SetSize(width, height);
    if (!window_) return;
    screen_.SetSize(width, height);
    if (width > 0 && height > 0 && (width != shownWidth_ || height != shownHeight_)) {
        shownWidth_ = width;
        shownHeight_ = height;
        backend_.Display().Resize(window_, width, height);
    }
    UpdateMapping();
}

void TX11Surface::Place(Windows::TWindowSurface* parent, const TRect& bounds, bool visible)
{
    auto* const newParent = static_cast<TX11Surface*>(parent);
    if (newParent != parent_) {
        Detach();
        parent_ = newParent;
        if (parent_) parent_->children_.push_back(this);
    }
    bounds_ = bounds;
    visible_ = visible;
    UpdateMapping();
    if (!parent_) return;
    // A child moved, resized, shown or hidden: its top-level window shows what it covered before
    // and covers now afresh.
    TX11Surface* root = parent_;
    while (root->parent_) root = root->parent_;
    root->Recompose(root->ClientRect());
}

void TX11Surface::UpdateMapping()
{
    const bool shown = window_ && visible_ && !pixels_.GetEmpty();
    if (!window_ || shown == mapped_) return;
    mapped_ = shown;
    backend_.Display().Show(window_, shown);
}

void TX11Surface::SetCaption(const std::string& caption)
{
    if (window_) backend_.Display().SetTitle(window_, caption);
}

// The area in the coordinates of each parent in turn, cut to each one's client area; hidden
// windows and windows outside any top-level one show nothing.
void TX11Surface::Present(const TRect& area)
{
    TRect onRoot = area.Intersect(ClientRect());
    TX11Surface* surface = this;
    for (; surface->parent_; surface = surface->parent_) {
        if (!surface->visible_) return;
        onRoot = Offset(onRoot, surface->bounds_.Left, surface->bounds_.Top).Intersect(surface->parent_->ClientRect());
    }
    if (surface->window_ && !onRoot.IsEmpty()) surface->Recompose(onRoot);
}

void TX11Surface::Recompose(const TRect& area)
{
    if (!window_ || !mapped_) return;
    // Only the area is put, so the segment's pixels elsewhere, however old, are never shown.
    backend_.Display().AwaitReading(screen_);
    Compose(screen_, area, 0, 0);
    backend_.Display().Put(window_, screen_, area);
}

// Children over their parent, in the order they were placed, each cut to its parent, as windows
// are. A child that covers the whole area hides its parent and the children placed before it,
// which are then not drawn at all.
void TX11Surface::Compose(TScreenImage& image, const TRect& clip, int x, int y)
{
    const TRect area = Offset(ClientRect(), x, y).Intersect(clip);
    if (area.IsEmpty()) return;
    const auto covering = std::find_if(children_.rbegin(), children_.rend(), [&](const TX11Surface* child) {
        return child->visible_ &&
               Offset(child->ClientRect(), x + child->bounds_.Left, y + child->bounds_.Top).Intersect(area) == area;
    });
    auto first = covering.base();
    if (covering == children_.rend()) {
        ComposeOwn(image, area, x, y);
    } else {
        --first;
    }
    for (auto child = first; child != children_.end(); ++child)
        if ((*child)->visible_) (*child)->Compose(image, area, x + (*child)->bounds_.Left, y + (*child)->bounds_.Top);
}

void TX11Surface::ComposeOwn(TScreenImage& image, const TRect& area, int x, int y)
{
    const Graphics::TPixelBuffer source = pixels_.Pixels();
    const TPixelFormat& format = backend_.Display().Format();
    for (int row = area.Top; row < area.Bottom; ++row)
        format.FromColors(source.Row(row - y) + (area.Left - x), image.Row(row) + area.Left, area.Width());
}

void TX11Surface::Configured(int width, int height)
{
    shownWidth_ = width;
    shownHeight_ = height;
    if (width == pixels_.GetWidth() && height == pixels_.GetHeight()) return;
    const TRect bounds = Classes::Rect(bounds_.Left, bounds_.Top, bounds_.Left + width, bounds_.Top + height);
    Windows::SendMessage(handle_, Messages::WM_WINDOWPOSCHANGED, 0, reinterpret_cast<Windows::LPARAM>(&bounds));
}

bool TX11Surface::TakeReadReport(const XEvent& event) { return backend_.Display().TakeReadReport(event, screen_); }

void TX11Surface::Exposed(const TRect& area) { InvalidateUnder(area, 0, 0); }

void TX11Surface::InvalidateUnder(const TRect& area, int x, int y) const
{
    if (Offset(ClientRect(), x, y).Intersect(area).IsEmpty()) return;
    Windows::InvalidateWindow(handle_);
    for (const TX11Surface* child : children_)
        if (child->visible_) child->InvalidateUnder(area, x + child->bounds_.Left, y + child->bounds_.Top);
}

void TX11Surface::Typed(XKeyEvent& key)
{
    char text[16];
    KeySym symbol = 0;
    const int length = XLookupString(&key, text, sizeof text, &symbol, nullptr);
    // A handler may free this surface; the handle stays safe to send to.
    const Windows::HWND handle = handle_;
    for (int i = 0; i < length; ++i)
        Windows::SendMessage(handle, Messages::WM_CHAR, static_cast<unsigned char>(text[i]));
}

void TX11Surface::CloseRequested() { Windows::SendMessage(handle_, Messages::WM_CLOSE); }

void TX11Backend::HandleEvents()
{
    XEvent event;
    while (display_.NextEvent(event)) Handle(event);
}

void TX11Backend::Handle(XEvent& event)
{
    const auto found = topLevels_.find(event.xany.window);
    if (found == topLevels_.end()) return;
    TX11Surface& surface = *found->second;
    if (surface.TakeReadReport(event)) return;
    switch (event.type) {
    case ConfigureNotify:
        surface.Configured(event.xconfigure.width, event.xconfigure.height);
        break;
    case Expose:
        surface.Exposed(Classes::Rect(event.xexpose.x, event.xexpose.y, event.xexpose.x + event.xexpose.width,
                                      event.xexpose.y + event.xexpose.height));
        break;
    case KeyPress:
        surface.Typed(event.xkey);
        break;
    default:
        if (display_.IsCloseRequest(event)) surface.CloseRequested();
    }
}

}  // namespace

std::unique_ptr<Windows::TWindowBackend> CreateBackend(const std::string& displayName, TImageTransfer transfer)
{
    return std::make_unique<TX11Backend>(displayName, transfer);
}

}  // namespace X11
