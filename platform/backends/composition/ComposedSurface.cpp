/*
 * Composes the picture of a top-level window from a tree of pixel buffers, and lets a child write
 * straight into that picture when nothing covers it. Present maps an area up to the root, and
 * Recompose there walks the tree and sends rows out through PutPixels. ShowCopy skips the child's
 * own buffer, so held_ records which areas are newer in the picture than in pixels_. Whatever
 * reads those buffers or changes the tree must first take held areas back, while the parent links
 * and bounds are still those they were written with.
 */
#include "ComposedSurfaceInternal.hpp"

#include <algorithm>

#include <quorventa/Messages.hpp>

namespace Composition {

namespace {

using Classes::TRect;

// Past this many held areas the oldest is taken back, so that a child drawn in many small pieces
// keeps a short list.
constexpr std::size_t MaxHeld = 8;

TRect Offset(const TRect& rect, int x, int y)
{
    return Classes::Rect(rect.Left + x, rect.Top + y, rect.Right + x, rect.Bottom + y);
}

// What of rect lies outside cut, in up to four bands.
std::vector<TRect> Outside(const TRect& rect, const TRect& cut)
{
    // For rect (0, 0, 10, 10) and cut (2, 3, 5, 20), in is (2, 3, 5, 10). The bands are then (0,
    // 0, 10, 3) above, (0, 3, 2, 10) left and (5, 3, 10, 10) right; the one below has no height
    // and is dropped. The bands never overlap.
    const TRect in = rect.Intersect(cut);
    if (in.IsEmpty()) return {rect};
    std::vector<TRect> pieces;
    const auto add = [&pieces](int left, int top, int right, int bottom) {
        if (left < right && top < bottom) pieces.push_back(Classes::Rect(left, top, right, bottom));
    };
    add(rect.Left, rect.Top, rect.Right, in.Top);
    add(rect.Left, in.Bottom, rect.Right, rect.Bottom);
    add(rect.Left, in.Top, in.Left, in.Bottom);
    add(in.Right, in.Top, rect.Right, in.Bottom);
    return pieces;
}

}  // namespace

TComposedSurface::TComposedSurface(Windows::HWND handle, bool topLevel) : handle_(handle), topLevel_(topLevel) {}

// The children leave the tree whose pictures hold their pixels.
TComposedSurface::~TComposedSurface()
{
    // Taking back finds the root and the origin through parent_, so it comes before any link is
    // cut. Where this object is itself the root, the call reaches the base TakePixels, which
    // copies nothing: a backend whose pictures hold pixels calls TakeBackTree in its own
    // destructor.
    for (TComposedSurface* child : children_) child->TakeBackTree();
    Detach();
    for (TComposedSurface* child : children_) child->parent_ = nullptr;
}

void TComposedSurface::Resized(int, int) {}
void TComposedSurface::Shown(bool) {}
void TComposedSurface::Composing() {}
void TComposedSurface::PutPixels(int, int, const std::uint32_t*, int) {}
void TComposedSurface::Composed(const TRect&) {}
int TComposedSurface::PictureDrawn() const { return NoPicture; }
void TComposedSurface::TakePixels(int, int, int, std::uint32_t*, int) const {}

Graphics::TPixelBuffer TComposedSurface::Pixels()
{
    // The caller may write through the buffer, so the held areas are copied in and forgotten
    // first; a later take-back would put older pixels over the new ones.
    TakeBackAll();
    return pixels_.Pixels();
}

void TComposedSurface::Detach()
{
    if (parent_) std::erase(parent_->children_, this);
    parent_ = nullptr;
}

void TComposedSurface::Resize(int width, int height)
{
    // A top-level window's new size can replace the pictures that hold pixels of the whole tree,
    // while a child's affects only its own buffer. Either way this precedes SetSize, so that no
    // held area can lie outside the new buffer.
    if (topLevel_)
        TakeBackTree();
    else
        TakeBackAll();
    pixels_.SetSize(width, height);
    if (!topLevel_) return;
    Resized(width, height);
    UpdateShown();
}

void TComposedSurface::Place(Windows::TWindowSurface* parent, const TRect& bounds, bool visible)
{
    auto* const newParent = static_cast<TComposedSurface*>(parent);
    // This is still the old root, and Origin still gives the place the held pixels were written
    // to; after the new parent or bounds are set they would be read from the wrong spot.
    Root().TakeBackTree();
    if (newParent != parent_) {
        Detach();
        parent_ = newParent;
        // A new child goes last, so it is composed over its siblings. Placing it again under the
        // same parent keeps its position in that order.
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
    // The hook hears only of changes, so repeated calls with the same state are harmless.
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
        // An area (0, 0, 50, 30) of a child at (10, 20) becomes (10, 20, 60, 50), and a parent 40
        // wide cuts it to (10, 20, 40, 50).
        onRoot = Offset(onRoot, surface->bounds_.Left, surface->bounds_.Top).Intersect(surface->parent_->ClientRect());
    }
    if (!onRoot.IsEmpty()) surface->Recompose(onRoot);
}

void TComposedSurface::Recompose(const TRect& area)
{
    if (!shown_) return;
    // Compose reads each surface's own buffer, so pixels held under the area must be back there
    // before it runs.
    TakeBackUnder(area, 0, 0);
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
    // The search runs from the topmost child down, and base() points one past the child found.
    // With children A, B and C where B covers, it points at C and the step back below gives B, so
    // A is skipped. With none found it is begin(), and all children follow the parent's own
    // pixels.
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
    // The message carries a pointer to this local, which is valid only during the call.
    const TRect bounds = Classes::Rect(bounds_.Left, bounds_.Top, bounds_.Left + width, bounds_.Top + height);
    Windows::SendMessage(handle_, Messages::WM_WINDOWPOSCHANGED, 0, reinterpret_cast<Windows::LPARAM>(&bounds));
}

void TComposedSurface::InvalidateUnder(const TRect& area, int x, int y) const
{
    // Children are cut to their parent, so a window outside the area ends the descent for its
    // whole subtree.
    if (Offset(ClientRect(), x, y).Intersect(area).IsEmpty()) return;
    Windows::InvalidateWindow(handle_);
    for (const TComposedSurface* child : children_)
        if (child->visible_) child->InvalidateUnder(area, x + child->bounds_.Left, y + child->bounds_.Top);
}

bool TComposedSurface::ShowCopy(const TRect& area, const Graphics::TPixelBuffer& from, int x, int y)
{
    const TRect inside = area.Intersect(ClientRect());
    if (inside.IsEmpty()) return true;
    if (!ShowsAlone(inside)) return false;
    TComposedSurface& root = Root();
    const Classes::TPoint origin = Origin();
    root.Composing();
    // Asked after Composing, which settles the picture the rows go to; Hold must name that same
    // one.
    const int picture = root.PictureDrawn();
    // Cutting the area moves the source start too: with area.Left at -5 and x at 0, inside.Left is
    // 0 and reading starts at column 5.
    const int fromX = x + inside.Left - area.Left;
    for (int row = inside.Top; row < inside.Bottom; ++row)
        root.PutPixels(origin.X + inside.Left, origin.Y + row, from.Row(y + row - area.Top) + fromX, inside.Width());
    root.Composed(Offset(inside, origin.X, origin.Y));
    Hold(inside, picture);
    return true;
}

// A child of a shown top-level window whose pictures can hold pixels, visible with its parents, shown
// whole by each, with no window of its own, later sibling or later sibling of a parent over area.
bool TComposedSurface::ShowsAlone(const TRect& area) const
{
    const auto anyOver = [](auto first, auto last, const TRect& rect) {
        return std::any_of(first, last, [&rect](const TComposedSurface* surface) {
            return surface->visible_ && !surface->OnParent().Intersect(rect).IsEmpty();
        });
    };
    if (!parent_ || anyOver(children_.begin(), children_.end(), area)) return false;
    TRect onParent = area;
    const TComposedSurface* surface = this;
    for (; surface->parent_; surface = surface->parent_) {
        onParent = Offset(onParent, surface->bounds_.Left, surface->bounds_.Top);
        const std::vector<TComposedSurface*>& siblings = surface->parent_->children_;
        // The area must lie whole inside each parent, and only siblings after this one can cover
        // it, as they are composed later.
        if (!surface->visible_ || onParent.Intersect(surface->parent_->ClientRect()) != onParent ||
            anyOver(std::find(siblings.begin(), siblings.end(), surface) + 1, siblings.end(), onParent))
            return false;
    }
    return surface->shown_ && surface->PictureDrawn() != NoPicture;
}

TRect TComposedSurface::OnParent() const { return Offset(ClientRect(), bounds_.Left, bounds_.Top); }

Classes::TPoint TComposedSurface::Origin() const
{
    Classes::TPoint origin;
    for (const TComposedSurface* surface = this; surface->parent_; surface = surface->parent_) {
        origin.X += surface->bounds_.Left;
        origin.Y += surface->bounds_.Top;
    }
    return origin;
}

// The area now held in picture replaces what was held of it elsewhere.
void TComposedSurface::Hold(const TRect& area, int picture)
{
    // Cutting the new area out of the older ones keeps held areas from overlapping, so each pixel
    // has one picture to come from. Order is kept and the new area goes last, which makes the
    // front the oldest.
    std::vector<THeld> kept;
    for (const THeld& held : held_)
        for (const TRect& piece : Outside(held.Area, area)) kept.push_back({piece, held.Picture});
    kept.push_back({area, picture});
    held_ = std::move(kept);
    if (held_.size() <= MaxHeld) return;
    TakeBack(held_.front(), Origin());
    held_.erase(held_.begin());
}

// Copies only; the caller drops the entry from held_.
void TComposedSurface::TakeBack(const THeld& held, const Classes::TPoint& origin)
{
    TComposedSurface& root = Root();
    const Graphics::TPixelBuffer own = pixels_.Pixels();
    for (int row = held.Area.Top; row < held.Area.Bottom; ++row)
        root.TakePixels(held.Picture, origin.X + held.Area.Left, origin.Y + row, own.Row(row) + held.Area.Left,
                        held.Area.Width());
}

void TComposedSurface::TakeBackAll()
{
    if (held_.empty()) return;
    const Classes::TPoint origin = Origin();
    for (const THeld& held : held_) TakeBack(held, origin);
    held_.clear();
}

void TComposedSurface::TakeBackTree()
{
    TakeBackAll();
    for (TComposedSurface* child : children_) child->TakeBackTree();
}

// Area is in the top-level window's coordinates, and this surface's origin there is (x, y).
void TComposedSurface::TakeBackUnder(const TRect& area, int x, int y)
{
    std::vector<THeld> kept;
    for (const THeld& held : held_) {
        // An area touched even in part is taken back whole, which spares splitting it.
        if (Offset(held.Area, x, y).Intersect(area).IsEmpty())
            kept.push_back(held);
        else
            TakeBack(held, {x, y});
    }
    held_ = std::move(kept);
    for (TComposedSurface* child : children_)
        child->TakeBackUnder(area, x + child->bounds_.Left, y + child->bounds_.Top);
}

}  // namespace Composition
