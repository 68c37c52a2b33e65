// Internal to vcl35.bpl; not installed.
#pragma once
// Pixel blocks shared by the bitmap, the canvas and the file formats.
#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <vector>

#include <quorventa/Graphics.hpp>

namespace Graphics::Detail {

// A decoded picture: Width x Height pixels of 0x00BBGGRR, rows top-down, no padding.
struct TRasterImage {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Pixels;
    // Pixels whose alpha was below one half, one flag each; empty when none was.
    std::vector<bool> Clear;
};

// "W x H", as size errors name a picture.
std::string SizeText(std::int64_t width, std::int64_t height);
using Graphics::FitsBitmapLimits;
// Raises EOutOfResources naming a size beyond the limits.
void RequireBitmapLimits(int width, int height);
// Width x Height pixels of fill; a size beyond the limits or the thread's pixel budget, or memory
// that cannot be had, raises EOutOfResources naming the size.
std::vector<std::uint32_t> AllocatePixels(int width, int height, std::uint32_t fill);
// The same, for pixels that are all drawn afterwards: zero, which is the cheapest to fill with.
std::vector<std::uint32_t> AllocatePixels(int width, int height);

// The part of (left, top, right, bottom) inside (0, 0, width, height); all zero when none is.
// Wide arguments keep sums like x + picture width from overflowing.
TRect ClipToBounds(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom, int width, int height);

// Copies destArea (already clipped to dest) from the pixels at (sourceX, sourceY) of source, which
// may be the same buffer: overlapping blocks come out as if copied through a temporary.
void CopyRows(const TPixelBuffer& dest, const TRect& destArea, const std::uint32_t* sourceBits, int sourceStride,
              int sourceX, int sourceY);

std::vector<std::uint8_t> ReadAll(std::istream& stream);
void WriteAll(std::ostream& stream, std::span<const std::uint8_t> bytes);

}  // namespace Graphics::Detail
