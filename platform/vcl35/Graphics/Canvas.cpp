/*
 * Implements the drawing operations that work on a canvas's pixels. They ask Target() for the
 * current buffer, clip to it, write, and then report the clipped area through Changed. Nothing is
 * reported when nothing is visible. CopyRect first offers the work to CopyShown and touches its
 * own buffer only if that declines.
 */
#include <algorithm>
#include <cstring>
#include <limits>

#include <quorventa/Graphics.hpp>
#include "GraphicsImageInternal.hpp"

namespace Graphics {

namespace {

std::string RectText(const TRect& rect)
{
    return "(" + std::to_string(rect.Left) + ", " + std::to_string(rect.Top) + ", " + std::to_string(rect.Right) +
           ", " + std::to_string(rect.Bottom) + ")";
}

TRect ClipTo(const TRect& rect, const TPixelBuffer& target)
{
    return Detail::ClipToBounds(rect.Left, rect.Top, rect.Right, rect.Bottom, target.Width, target.Height);
}

}  // namespace

QV_DEFINE_CLASS(TCanvas, Classes::TPersistent, "Graphics", nullptr, nullptr)

TCanvas::TCanvas() : font_(std::make_unique<TFont>()), brush_(std::make_unique<TBrush>()) {}
TCanvas::~TCanvas() = default;

TRect TCanvas::GetClipRect()
{
    const TPixelBuffer target = Target();
    return Classes::Rect(0, 0, target.Width, target.Height);
}

void TCanvas::FillRect(const TRect& rect)
{
    // A clear brush paints nothing, so it leaves before the colour is resolved or the target
    // requested.
    if (brush_->GetStyle() == bsClear) return;
    const std::uint32_t color = ColorToRGB(brush_->GetColor());
    const TPixelBuffer target = Target();
    const TRect area = ClipTo(rect, target);
    if (area.IsEmpty()) return;
    // One row is filled pixel by pixel; the others are copies of it, at memcpy's speed.
    std::uint32_t* const first = target.Row(area.Top) + area.Left;
    std::fill(first, first + area.Width(), color);
    const std::size_t rowBytes = static_cast<std::size_t>(area.Width()) * sizeof(std::uint32_t);
    for (int y = area.Top + 1; y < area.Bottom; ++y) std::memcpy(target.Row(y) + area.Left, first, rowBytes);
    Changed(area);
}

void TCanvas::Draw(int x, int y, const TGraphic* graphic)
{
    if (!graphic || graphic->GetEmpty()) return;
    const TPixelBuffer target = Target();
    // The area serves to skip invisible graphics and to report the change. The graphic receives
    // the unclipped position and has to clip for itself, as TBitmap::Draw does.
    const TRect area = Detail::ClipToBounds(x, y, std::int64_t{x} + graphic->GetWidth(),
                                            std::int64_t{y} + graphic->GetHeight(), target.Width, target.Height);
    if (area.IsEmpty()) return;
    graphic->Draw(*this, x, y);
    Changed(area);
}

void TCanvas::CopyRect(const TRect& dest, TCanvas* canvas, const TRect& source)
{
    if (!canvas) throw Sysutils::EInvalidOperation("CopyRect to " + RectText(dest) + " has no source canvas");
    if (dest.Width() != source.Width() || dest.Height() != source.Height())
        throw Sysutils::EInvalidOperation("CopyRect from " + RectText(source) + " to " + RectText(dest) +
                                          ": the rectangles differ in size");
    const TPixelBuffer from = canvas->Target();
    // Clipping the source first leaves only pixels that exist, and the offset then moves them into
    // place. Source (-2, 0, 8, 10) copied to (5, 0, 15, 10) is cut to (0, 0, 8, 10), and dx = 7
    // puts it at (7, 0, 15, 10).
    const TRect inSource = ClipTo(source, from);
    const std::int64_t dx = std::int64_t{dest.Left} - source.Left;
    const std::int64_t dy = std::int64_t{dest.Top} - source.Top;
    // Cuts only negative coordinates and those beyond an int, because the size of this canvas is
    // not asked for until CopyShown has declined.
    constexpr int Unbounded = std::numeric_limits<int>::max();
    const TRect wanted = Detail::ClipToBounds(inSource.Left + dx, inSource.Top + dy, inSource.Right + dx,
                                              inSource.Bottom + dy, Unbounded, Unbounded);
    // A true result from CopyShown ends the copy here, without Target() or Changed being called on
    // this canvas.
    if (wanted.IsEmpty() ||
        CopyShown(wanted, from, static_cast<int>(wanted.Left - dx), static_cast<int>(wanted.Top - dy)))
        return;
    const TPixelBuffer to = Target();
    const TRect area = Detail::ClipToBounds(inSource.Left + dx, inSource.Top + dy, inSource.Right + dx,
                                            inSource.Bottom + dy, to.Width, to.Height);
    if (area.IsEmpty()) return;
    // Subtracting the offset from the clipped area finds the matching source pixel, also where the
    // left or top was cut.
    Detail::CopyRows(to, area, from.Bits, from.Stride, static_cast<int>(area.Left - dx),
                     static_cast<int>(area.Top - dy));
    Changed(area);
}

TColor TCanvas::GetPixel(int x, int y)
{
    const TPixelBuffer target = Target();
    // Outside the canvas the answer is clNone, which no stored pixel equals.
    if (x < 0 || y < 0 || x >= target.Width || y >= target.Height) return clNone;
    return static_cast<TColor>(target.Row(y)[x]);
}

void TCanvas::SetPixel(int x, int y, TColor color)
{
    // Resolved before the bounds test, so whatever ColorToRGB raises for a colour does not depend
    // on the position.
    const std::uint32_t rgb = ColorToRGB(color);
    const TPixelBuffer target = Target();
    if (x < 0 || y < 0 || x >= target.Width || y >= target.Height) return;
    target.Row(y)[x] = rgb;
    Changed(Classes::Rect(x, y, x + 1, y + 1));
}

void TCanvas::Changed(const TRect&) {}
// Answering false makes CopyRect carry on with its ordinary copy of pixels.
bool TCanvas::CopyShown(const TRect&, const TPixelBuffer&, int, int) { return false; }

}  // namespace Graphics
