#pragma once
// Exact comparison of pictures with small golden PNGs under tests/golden. A mismatch writes the
// actual picture to the test output folder, named like the golden file, so it can be inspected
// or, once checked by eye, copied over the golden one.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <quorventa/Graphics.hpp>

namespace QvTest {

// Every pixel, row after row.
std::vector<std::uint32_t> PixelsOf(const Graphics::TBitmap& picture);
// A picture file's width, then its pixels: equal for files that hold the same picture, whatever
// their encoding.
std::vector<std::uint32_t> PixelsOfFile(const std::string& fileName);

// Passes when the picture has the golden file's size and every pixel equal.
testing::AssertionResult MatchesGolden(Graphics::TBitmap& actual, const std::string& goldenName);

// A picture as rows of characters, one per pixel, through a legend of colours ('?' for others):
// small fixtures read as pictures in a test.
std::string PixelArt(Graphics::TBitmap& picture, const std::string& legendChars,
                     const std::vector<Graphics::TColor>& legendColors);

// PixelArt through the standard legend: '.' white, 'k' black, 'R' red, 'G' lime, 'B' blue,
// 'y' yellow, 'a' aqua, 'm' fuchsia.
std::string PixelArt(Graphics::TBitmap& picture);
// The reverse: sizes the picture to the art (rows ended by '\n') and sets its pixels.
void PaintArt(Graphics::TBitmap& picture, const std::string& art);

}  // namespace QvTest
