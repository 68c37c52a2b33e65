#pragma once
// Animated GIFs that loop forever: every frame the whole picture, shown for one delay, with one
// global palette. The palette holds the frames' own colours when there are at most 256 of them;
// beyond that every colour is cut to 3 bits of red, 3 of green and 2 of blue.
#include <functional>
#include <string>

#include <quorventa/Graphics.hpp>

namespace QuorventaTool {

struct TGifAnimation {
    int Width = 0;
    int Height = 0;
    int FrameCount = 0;
    // Rounded to the format's unit of 10 ms.
    int DelayMs = 0;
    // Each frame is asked for twice, in order: once to gather the palette, once to encode it.
    std::function<Graphics::TPixelBuffer(int frame)> DrawFrame;
    // Called after each frame of either pass with the count done of 2 × FrameCount; may be empty.
    std::function<void(int done, int total)> OnProgress;
};

// Writes aside, then renames over fileName; an error raises EWriteError naming the file and leaves
// fileName untouched.
void WriteGif(const std::string& fileName, const TGifAnimation& animation);

}  // namespace QuorventaTool
