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
    // Each frame is asked for once, in order, and read once as it is written: the palette is
    // gathered as the frames go. Frames that turn out to have more than 256 colours are all asked
    // for again, from the first, to be written with the cut colours.
    std::function<Graphics::TPixelBuffer(int frame)> DrawFrame;
    // Called after each frame is written with the count done of FrameCount (again from 1 when the
    // colours are cut); may be empty.
    std::function<void(int done, int total)> OnProgress;
};

// Writes aside, then renames over fileName; an error raises EWriteError naming the file and leaves
// fileName untouched.
void WriteGif(const std::string& fileName, const TGifAnimation& animation);

}  // namespace QuorventaTool
