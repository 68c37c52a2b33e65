#pragma once
// Runs the built quorventa command as a user would, with its output and errors caught in files.
#include <string>
#include <vector>

#include <quorventa/Graphics.hpp>

#include "Programs.hpp"

namespace QvTest {

// Runs quorventa with the arguments, standard input from /dev/null, in the current folder.
TProgramRun RunQuorventa(const std::vector<std::string>& arguments);

// Every frame of a GIF as pictures, with its delay in 1/100 s, and whether it loops forever.
struct TGifContents {
    std::vector<int> DelaysCentiseconds;
    bool LoopsForever = false;
    int PaletteSize = 0;
};
TGifContents ReadGif(const std::string& fileName, std::vector<Graphics::TBitmap>& frames);

}  // namespace QvTest
