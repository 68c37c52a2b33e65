#pragma once
// Animated GIFs with one global palette. The palette holds the frames' own colours when there are
// at most 255 of them (an index is kept for transparency); beyond that every colour is cut to 3
// bits of red, 3 of green and 2 of blue.
// The first frame is the whole picture; each later one holds the rectangle that changed since the
// frame before, its unchanged pixels transparent where that makes it smaller, and is drawn over
// what is shown.
#include <functional>
#include <string_view>

#include <quorventa/Graphics.hpp>

namespace QuorventaTool {

// Shorter delays are shown slower by viewers and browsers, so animations are not made with them.
constexpr int MinGifDelayMs = 20;

struct TGifAnimation {
    int Width = 0;
    int Height = 0;
    int FrameCount = 0;
    // Rounded to the format's unit of 10 ms.
    int DelayMs = 0;
    // How often the animation plays: 0 for ever, else that many times.
    int Passes = 0;
    // Each frame is asked for once, in order, and read once as it is encoded: the palette is
    // gathered as the frames go. Frames that turn out to have more than 255 colours are all asked
    // for again, from the first, to be encoded with the cut colours.
    std::function<Graphics::TPixelBuffer(int frame)> DrawFrame;
    // Called after each frame is encoded with the count done of FrameCount (again from 1 when the
    // colours are cut); may be empty.
    std::function<void(int done, int total)> OnProgress;
};

// The animation's bytes, handed to write in pieces in their order. A picture larger than the
// format's 65 535 pixels a side raises ERangeError naming its size before anything is written.
void EncodeGif(const TGifAnimation& animation, const std::function<void(std::string_view bytes)>& write);

}  // namespace QuorventaTool
