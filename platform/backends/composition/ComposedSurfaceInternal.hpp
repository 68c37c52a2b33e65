// Internal to the backends with top-level windows; not installed.
#pragma once
// What the backends of desktops with top-level windows share: the window tree the layer's controls
// make (each surface's parent, bounds and visibility, as Place gives them) and the picture of a
// top-level window composed from it: the form's own pixels, then its visible children's in the
// order they were placed, each cut to its parent. A child's area that a copy wrote straight into
// its top-level window's picture, where nothing else shows over it, stays held there: the picture
// keeps those pixels until the child's own are read, something else is composed over them, or the
// tree or the picture changes, and only then are they taken back.
#include <cstdint>
#include <vector>

#include <quorventa/Graphics.hpp>
#include <quorventa/Windows.hpp>

namespace Composition {

// A child window's surface, and the base of a backend's top-level one, which overrides the
// protected hooks to keep its desktop window in step; a child's hooks do nothing.
class TComposedSurface : public Windows::TWindowSurface {
public:
    TComposedSurface(Windows::HWND handle, bool topLevel);
    // Surfaces go in any order when the windowing unit ends, so links are cut from both sides.
    ~TComposedSurface() override;
    TComposedSurface(const TComposedSurface&) = delete;
    TComposedSurface& operator=(const TComposedSurface&) = delete;

    Graphics::TPixelBuffer Pixels() final;
    void Resize(int width, int height) final;
    // The area in the coordinates of each parent in turn, cut to each one's client area, is
    // composed afresh in its top-level window; hidden windows and windows outside any top-level
    // one show nothing.
    void Present(const Classes::TRect& area) final;
    void Place(Windows::TWindowSurface* parent, const Classes::TRect& bounds, bool visible) final;
    // A child alone over the whole area copies straight into its top-level window's picture: one
    // copy of its pixels instead of two.
    bool ShowCopy(const Classes::TRect& area, const Graphics::TPixelBuffer& from, int x, int y) final;

protected:
    // The pixels took a new size, zero included.
    virtual void Resized(int width, int height);
    // A top-level window shows while it is visible and has pixels.
    virtual void Shown(bool shown);
    // Composition writes the picture a row at a time: Composing comes first, then count of the
    // layer's pixels from column x of row y each time; then Composed tells which area changed.
    virtual void Composing();
    virtual void PutPixels(int x, int y, const std::uint32_t* colors, int count);
    virtual void Composed(const Classes::TRect& area);
    // The picture that Composing makes ready, where it can hold a child's pixels as PutPixels
    // wrote them and give them back unchanged; NoPicture (the default) where it cannot.
    static constexpr int NoPicture = -1;
    virtual int PictureDrawn() const;
    // Count of the layer's pixels from column x of row y of a picture PictureDrawn named.
    virtual void TakePixels(int picture, int x, int y, std::uint32_t* colors, int count) const;

    Windows::HWND Handle() const { return handle_; }
    Classes::TRect ClientRect() const { return Classes::Rect(0, 0, pixels_.GetWidth(), pixels_.GetHeight()); }
    Classes::TRect Bounds() const { return bounds_; }
    bool IsShown() const { return shown_; }
    // The desktop gave the top-level window another size: the form's bounds follow.
    void DesktopResized(int width, int height);
    // The desktop lost the area: the windows under it paint again.
    void Exposed(const Classes::TRect& area) const { InvalidateUnder(area, 0, 0); }
    // Composes the area of a shown top-level window's picture afresh.
    void Recompose(const Classes::TRect& area);
    // Before a top-level window's pictures change or go: every pixel held there is taken back.
    void TakeBackTree();

private:
    struct THeld {
        Classes::TRect Area;
        int Picture;
    };

    void Detach();
    void UpdateShown();
    TComposedSurface& Root();
    void Compose(const Classes::TRect& clip, int x, int y, TComposedSurface& root);
    void InvalidateUnder(const Classes::TRect& area, int x, int y) const;
    bool ShowsAlone(const Classes::TRect& area) const;
    // The client area in the parent's coordinates, and the origin in the top-level window's.
    Classes::TRect OnParent() const;
    Classes::TPoint Origin() const;
    void Hold(const Classes::TRect& area, int picture);
    void TakeBack(const THeld& held, const Classes::TPoint& origin);
    void TakeBackAll();
    void TakeBackUnder(const Classes::TRect& area, int x, int y);

    const Windows::HWND handle_;
    const bool topLevel_;
    Graphics::TBitmap pixels_;
    TComposedSurface* parent_ = nullptr;
    std::vector<TComposedSurface*> children_;
    Classes::TRect bounds_;
    bool visible_ = true;
    bool shown_ = false;
    // Areas of this child's pixels that its top-level window's pictures hold instead, apart.
    std::vector<THeld> held_;
};

}  // namespace Composition
