#include "ComposedSurfaceInternal.hpp"

#include <algorithm>

#include <quorventa/Messages.hpp>

namespace Composition {

namespace {

using Classes::TRect;

TRect Offset(const TRect& rect, int x, int y)
{
    return Classes::Rect(rect.Left + x, rect.Top + y, rect.Right + x, rect.Bottom + y);
}

}  // namespace

TComposedSurface::TComposedSurface(Windows::HWND handle, bool topLevel) : handle_(handle), topLevel_(topLevel) {}

TComposedSurface::~TComposedSurface()
{
    Detach();
    for (TComposedSurface* child : children_) child->parent_ = nullptr;
}

void TComposedSurface::Resized(int, int) {}
void TComposedSurface::Shown(bool) {}
void TComposedSurface::Composing() {}
void TComposedSurface::PutPixels(int, int, const std::uint32_t*, int) {}
void TComposedSurface::Composed(const TRect&) {}

void TComposedSurface::Detach()
{
    if (parent_) std::erase(parent_->children_, this);
    parent_ = nullptr;
}

void TComposedSurface::Resize(int width, int height)
{
    pixels_.SetSize(width, height);
    if (!topLevel_) return;
    Resized(width, height);
    UpdateShown();
}

void TComposedSurface::Place(Windows::TWindowSurface* parent, const TRect& bounds, bool visible)
{
    auto* const newParent = static_cast<TComposedSurface*>(parent);
    if (newParent != parent_) {
        Detach();
        parent_ = newParent;
        if (parent_) parent_->children_.push_back(this);
    }
    bounds_ = bounds;
    visible_ = visible;
    UpdateShown();
    if (!parent_) return;
    // A child moved, resized, shown or hidden: its top-level window shows what it covered before
    // and covers now afresh.
    TComposedSurface& root = Root();
    root.Recompose(root.ClientRect());
}

void TComposedSurface::UpdateShown()
{
    const bool shown = topLevel_ && visible_ && !pixels_.GetEmpty();
    if (shown == shown_) return;
    shown_ = shown;
    Shown(shown);
}

TComposedSurface& TComposedSurface::Root()
{
    TComposedSurface* root = this;
    while (root->parent_) root = root->parent_;
    return *root;
}

void TComposedSurface::Present(const TRect& area)
{
    TRect onRoot = area.Intersect(ClientRect());
    TComposedSurface* surface = this;
    for (; surface->parent_; surface = surface->parent_) {
        if (!surface->visible_) return;
        onRoot = Offset(onRoot, surface->bounds_.Left, surface->bounds_.Top).Intersect(surface->parent_->ClientRect());
    }
    if (!onRoot.IsEmpty()) surface->Recompose(onRoot);
}

void TComposedSurface::Recompose(const TRect& area)
{
    if (!shown_) return;
    Composing();
    Compose(area, 0, 0, *this);
    Composed(area);
}

// A child that covers the whole area hides its parent and the children placed before it, which
// are then not drawn at all.
void TComposedSurface::Compose(const TRect& clip, int x, int y, TComposedSurface& root)
{
    const TRect area = Offset(ClientRect(), x, y).Intersect(clip);
    if (area.IsEmpty()) return;
    const auto covering = std::find_if(children_.rbegin(), children_.rend(), [&](const TComposedSurface* child) {
        return child->visible_ &&
               Offset(child->ClientRect(), x + child->bounds_.Left, y + child->bounds_.Top).Intersect(area) == area;
    });
    auto first = covering.base();
    if (covering == children_.rend()) {
        const Graphics::TPixelBuffer own = pixels_.Pixels();
        for (int row = area.Top; row < area.Bottom; ++row)
            root.PutPixels(area.Left, row, own.Row(row - y) + (area.Left - x), area.Width());
    } else {
        --first;
    }
    for (auto child = first; child != children_.end(); ++child)
        if ((*child)->visible_) (*child)->Compose(area, x + (*child)->bounds_.Left, y + (*child)->bounds_.Top, root);
}

void TComposedSurface::DesktopResized(int width, int height)
{
    if (width == pixels_.GetWidth() && height == pixels_.GetHeight()) return;
    const TRect bounds = Classes::Rect(bounds_.Left, bounds_.Top, bounds_.Left + width, bounds_.Top + height);
    Windows::SendMessage(handle_, Messages::WM_WINDOWPOSCHANGED, 0, reinterpret_cast<Windows::LPARAM>(&bounds));
}

void TComposedSurface::InvalidateUnder(const TRect& area, int x, int y) const
{
    if (Offset(ClientRect(), x, y).Intersect(area).IsEmpty()) return;
    Windows::InvalidateWindow(handle_);
    for (const TComposedSurface* child : children_)
        if (child->visible_) child->InvalidateUnder(area, x + child->bounds_.Left, y + child->bounds_.Top);
}

}  // namespace Composition
