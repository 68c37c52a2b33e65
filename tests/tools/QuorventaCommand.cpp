#include "QuorventaCommand.hpp"

#include <gif_lib.h>

#include <cstring>
#include <memory>
#include <stdexcept>

namespace QvTest {

namespace {

bool IsLoopExtension(const SavedImage& image)
{
    for (int i = 0; i + 1 < image.ExtensionBlockCount; ++i) {
        const ExtensionBlock& block = image.ExtensionBlocks[i];
        const ExtensionBlock& data = image.ExtensionBlocks[i + 1];
        if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
            std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0 && data.ByteCount == 3 && data.Bytes[0] == 1 &&
            data.Bytes[1] == 0 && data.Bytes[2] == 0)
            return true;
    }
    return false;
}

void DecodeFrame(const GifFileType& gif, const SavedImage& image, Graphics::TBitmap& frame)
{
    const ColorMapObject* const colors = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif.SColorMap;
    frame.SetSize(image.ImageDesc.Width, image.ImageDesc.Height);
    for (int y = 0; y < frame.GetHeight(); ++y)
        for (int x = 0; x < frame.GetWidth(); ++x) {
            const GifColorType c = colors->Colors[image.RasterBits[y * frame.GetWidth() + x]];
            frame.ScanLine(y)[x] = c.Red | c.Green << 8 | c.Blue << 16;
        }
}

}  // namespace

TProgramRun RunQuorventa(const std::vector<std::string>& arguments)
{
    return RunProgram(QV_QUORVENTA_COMMAND, arguments);
}

TGifContents ReadGif(const std::string& fileName, std::vector<Graphics::TBitmap>& frames)
{
    int error = 0;
    const std::unique_ptr<GifFileType, void (*)(GifFileType*)> gif(DGifOpenFileName(fileName.c_str(), &error),
                                                                   [](GifFileType* g) { DGifCloseFile(g, nullptr); });
    if (!gif || DGifSlurp(gif.get()) != GIF_OK) throw std::runtime_error("cannot read GIF " + fileName);
    TGifContents contents;
    contents.PaletteSize = gif->SColorMap ? gif->SColorMap->ColorCount : 0;
    contents.LoopsForever = gif->ImageCount > 0 && IsLoopExtension(gif->SavedImages[0]);
    frames = std::vector<Graphics::TBitmap>(static_cast<std::size_t>(gif->ImageCount));
    for (int i = 0; i < gif->ImageCount; ++i) {
        GraphicsControlBlock control{};
        DGifSavedExtensionToGCB(gif.get(), i, &control);
        contents.DelaysCentiseconds.push_back(control.DelayTime);
        DecodeFrame(*gif, gif->SavedImages[i], frames[static_cast<std::size_t>(i)]);
    }
    return contents;
}

}  // namespace QvTest
