#include "LedPictures.hpp"

#include <algorithm>
#include <string>

namespace QuorventaTool {

namespace {

// The first pixel of the disc in a row: the disc holds the pixels whose centres lie within a circle
// a little inside the square, so that even a 3-pixel LED loses its corners.
int DiscSpanStart(int diameter, int row)
{
    const int dy = 2 * row + 1 - diameter;
    for (int x = 0; x < diameter / 2; ++x) {
        const int dx = 2 * x + 1 - diameter;
        if (5 * (dx * dx + dy * dy) <= 4 * diameter * diameter) return x;
    }
    return diameter / 2;
}

}  // namespace

void DrawRoundLed(Graphics::TBitmap& picture, int diameter, Graphics::TColor body, Graphics::TColor surround)
{
    if (diameter < MinLedDiameter)
        throw Sysutils::ERangeError("An LED picture of " + std::to_string(diameter) + " pixels is below the " +
                                    std::to_string(MinLedDiameter) + " that a round LED needs");
    const std::uint32_t bodyPixel = Graphics::ColorToRGB(body);
    const std::uint32_t surroundPixel = Graphics::ColorToRGB(surround);
    picture.SetSize(diameter, diameter);
    for (int y = 0; y < diameter; ++y) {
        std::uint32_t* const row = picture.ScanLine(y);
        const int start = DiscSpanStart(diameter, y);
        std::fill(row, row + diameter, surroundPixel);
        std::fill(row + start, row + diameter - start, bodyPixel);
    }
}

}  // namespace QuorventaTool
