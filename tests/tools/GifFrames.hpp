#pragma once
// The frames of a GIF as a viewer shows them, read back with giflib.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <quorventa/Graphics.hpp>

namespace QvTest {

// What a GIF holds besides its pictures.
struct TGifContents {
    // Each frame's delay in 1/100 s.
    std::vector<int> DelaysCentiseconds;
    // The repeats after the first pass that browsers read from the loop extension, 0 for ever;
    // none without the extension.
    std::optional<int> Repeats;
    int PaletteSize = 0;
    // Each frame's own rectangle, as (left, top, width, height), and whether it has a transparent
    // colour.
    std::vector<std::vector<int>> FrameAreas;
    std::vector<bool> FrameTransparent;
};

// Every frame of a GIF as a viewer shows it: drawn over the picture before, its transparent
// pixels leaving that picture's.
TGifContents ReadGif(const std::string& fileName, std::vector<Graphics::TBitmap>& frames);
// The same one frame at a time, for GIFs too large to hold every frame at once; the picture is
// valid during the call.
TGifContents ReadGif(const std::string& fileName, const std::function<void(Graphics::TBitmap& shown)>& frame);

}  // namespace QvTest
