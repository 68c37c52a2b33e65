/*
 * Reads a whole GIF through giflib and draws its frames in turn onto one bitmap, so that a caller
 * gets the picture as it stands after each frame. The first ReadGif notes the palette size,
 * repeats, delays and areas on the way and hands the bitmap to a callback. Each frame lies over
 * the ones before it, so their order matters. The second ReadGif uses the first with a callback
 * that keeps copies.
 */
#include "GifFrames.hpp"

#include <gif_lib.h>

#include <cstring>
#include <deque>
#include <memory>
#include <stdexcept>

namespace QvTest {

namespace {

// The count stands in the sub-block after the application block, low byte first: bytes 1, 44, 1
// give 44 + 256 = 300. Without such a pair there is no value, which differs from a count of 0.
std::optional<int> LoopRepeats(const SavedImage& image)
{
    for (int i = 0; i + 1 < image.ExtensionBlockCount; ++i) {
        const ExtensionBlock& block = image.ExtensionBlocks[i];
        const ExtensionBlock& data = image.ExtensionBlocks[i + 1];
        if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
            std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0 && data.ByteCount == 3 && data.Bytes[0] == 1)
            return data.Bytes[1] | data.Bytes[2] << 8;
    }
    return std::nullopt;
}

// Draws the frame over the picture shown so far; frames are left in place, as they are written.
void DrawFrame(const GifFileType& gif, const SavedImage& image, int transparent, Graphics::TBitmap& shown)
{
    // A frame's own colour map goes before the file's shared one.
    const ColorMapObject* const colors = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif.SColorMap;
    const GifImageDesc& area = image.ImageDesc;
    for (int y = 0; y < area.Height; ++y) {
        std::uint32_t* const row = shown.ScanLine(area.Top + y) + area.Left;
        for (int x = 0; x < area.Width; ++x) {
            const int index = image.RasterBits[y * area.Width + x];
            // Without a transparent colour giflib gives -1, which no pixel index equals, so every
            // pixel is drawn.
            if (index == transparent) continue;
            const GifColorType c = colors->Colors[index];
            // Red goes in the lowest byte: red 255, green 128, blue 0 become 0x0080FF.
            row[x] = c.Red | c.Green << 8 | c.Blue << 16;
        }
    }
}

}  // namespace

TGifContents ReadGif(const std::string& fileName, const std::function<void(Graphics::TBitmap& shown)>& frame)
{
    int error = 0;
    const std::unique_ptr<GifFileType, void (*)(GifFileType*)> gif(DGifOpenFileName(fileName.c_str(), &error),
                                                                   [](GifFileType* g) { DGifCloseFile(g, nullptr); });
    if (!gif || DGifSlurp(gif.get()) != GIF_OK) throw std::runtime_error("cannot read GIF " + fileName);
    TGifContents contents;
    contents.PaletteSize = gif->SColorMap ? gif->SColorMap->ColorCount : 0;
    contents.Repeats = gif->ImageCount > 0 ? LoopRepeats(gif->SavedImages[0]) : std::nullopt;
    Graphics::TBitmap shown;
    shown.SetSize(gif->SWidth, gif->SHeight);
    for (int i = 0; i < gif->ImageCount; ++i) {
        GraphicsControlBlock control{};
        DGifSavedExtensionToGCB(gif.get(), i, &control);
        // DrawFrame never clears an area, so only frames that stay are accepted; a frame without a
        // control block has its disposal unspecified and is refused too.
        if (control.DisposalMode != DISPOSE_DO_NOT) throw std::runtime_error("a frame of " + fileName + " goes");
        contents.DelaysCentiseconds.push_back(control.DelayTime);
        const GifImageDesc& area = gif->SavedImages[i].ImageDesc;
        contents.FrameAreas.push_back({area.Left, area.Top, area.Width, area.Height});
        contents.FrameTransparent.push_back(control.TransparentColor != NO_TRANSPARENT_COLOR);
        DrawFrame(*gif, gif->SavedImages[i], control.TransparentColor, shown);
        // The callback gets the same bitmap each time and must copy what it wants to keep.
        frame(shown);
    }
    return contents;
}

TGifContents ReadGif(const std::string& fileName, std::vector<Graphics::TBitmap>& frames)
{
    // Bitmaps neither copy nor move, so they wait in a deque until their count is known.
    std::deque<Graphics::TBitmap> read;
    const TGifContents contents =
        ReadGif(fileName, [&read](Graphics::TBitmap& shown) { read.emplace_back().Assign(&shown); });
    // The caller's frames are replaced only here, so they stay as they were if reading throws.
    frames = std::vector<Graphics::TBitmap>(read.size());
    for (std::size_t i = 0; i < read.size(); ++i) frames[i].Assign(&read[i]);
    return contents;
}

}  // namespace QvTest
