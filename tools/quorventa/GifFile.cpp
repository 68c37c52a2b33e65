/*
 * Writes an animation as a GIF that loops for ever, with one palette shared by all its frames.
 * WriteGif draws every frame twice: the first pass lets TPalette gather the colours, the second
 * maps each row to palette indices and feeds them to TGifEncoder. DrawFrame must therefore give
 * the same pixels for the same frame both times. The encoder writes through a TFileAside, which is
 * committed only once the encoder has closed without error.
 */
#include "GifFile.hpp"

#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>


namespace QuorventaTool {

namespace {

constexpr int MaxPaletteColors = 256;
constexpr int MaxGifSide = 0xFFFF;
// Pixels are 0x00BBGGRR, so this matches none.
constexpr std::uint32_t NoPixel = 0xFFFFFFFFu;

std::uint8_t Red(std::uint32_t pixel) { return pixel & 0xFF; }
std::uint8_t Green(std::uint32_t pixel) { return (pixel >> 8) & 0xFF; }
std::uint8_t Blue(std::uint32_t pixel) { return (pixel >> 16) & 0xFF; }

// Neighbouring pixels mostly share a colour, so each lookup first tries the previous one.
class TPalette {
public:
    // Stops at the first colour beyond 256, since a fixed palette then serves whatever else the
    // frames hold.
    void Gather(const Graphics::TPixelBuffer& frame)
    {
        for (int y = 0; y < frame.Height && !quantized_; ++y) GatherRow(frame.Row(y), frame.Width);
    }

    void Finish()
    {
        colors_.assign(seen_.begin(), seen_.end());
        // Sorted so that IndexOf can find a colour by binary search; its position is its palette
        // index.
        std::sort(colors_.begin(), colors_.end());
        seen_.clear();
        // Gathering leaves a colour here while lastIndex_ is still 0, so without this reset a
        // first pixel of that colour would be mapped to entry 0.
        lastPixel_ = NoPixel;
    }

    std::unique_ptr<ColorMapObject, decltype(&GifFreeMapObject)> MakeColorMap() const
    {
        std::vector<GifColorType> entries;
        if (quantized_) {
            for (int index = 0; index < MaxPaletteColors; ++index) entries.push_back(QuantizedEntry(index));
        } else {
            for (const std::uint32_t pixel : colors_) entries.push_back(Entry(pixel));
        }
        // The format counts entries in powers of two, 2 at the least.
        entries.resize(std::size_t{1} << GifBitSize(std::max<int>(2, static_cast<int>(entries.size()))),
                       GifColorType{0, 0, 0});
        // GifMakeMapObject takes only power-of-two sizes, hence the black padding: 5 colours
        // become 8 entries.
        return {GifMakeMapObject(static_cast<int>(entries.size()), entries.data()), GifFreeMapObject};
    }

    void MapRow(const std::uint32_t* pixels, int width, GifPixelType* indices)
    {
        for (int x = 0; x < width; ++x) {
            if (pixels[x] != lastPixel_) {
                lastPixel_ = pixels[x];
                lastIndex_ = IndexOf(lastPixel_);
            }
            indices[x] = lastIndex_;
        }
    }

private:
    void GatherRow(const std::uint32_t* pixels, int width)
    {
        for (int x = 0; x < width; ++x) {
            if (pixels[x] == lastPixel_) continue;
            lastPixel_ = pixels[x];
            seen_.insert(lastPixel_);
            if (seen_.size() > MaxPaletteColors) {
                quantized_ = true;
                return;
            }
        }
    }

    GifPixelType IndexOf(std::uint32_t pixel) const
    {
        // Three bits of red, three of green and two of blue: 0x2828FF has red 255, green 40 and
        // blue 40, giving 7 << 5 | 1 << 2 | 0 = 228.
        if (quantized_) return (Red(pixel) >> 5) << 5 | (Green(pixel) >> 5) << 2 | Blue(pixel) >> 6;
        return static_cast<GifPixelType>(std::lower_bound(colors_.begin(), colors_.end(), pixel) - colors_.begin());
    }

    static GifColorType Entry(std::uint32_t pixel) { return {Red(pixel), Green(pixel), Blue(pixel)}; }

    static GifColorType QuantizedEntry(int index)
    {
        // Undoes the packing in IndexOf, each part stretched to the range 0 to 255: index 228
        // gives red 255, green 36 and blue 0.
        return {static_cast<GifByteType>((index >> 5 & 7) * 255 / 7),
                static_cast<GifByteType>((index >> 2 & 7) * 255 / 7), static_cast<GifByteType>((index & 3) * 255 / 3)};
    }

    std::unordered_set<std::uint32_t> seen_;
    std::vector<std::uint32_t> colors_;
    bool quantized_ = false;
    std::uint32_t lastPixel_ = NoPixel;
    GifPixelType lastIndex_ = 0;
};

// Owns the giflib handle and turns giflib's error codes into EWriteError. Calls follow the order
// of the format: the screen, the loop extension, a header and all its lines for each frame, then
// Close.
class TGifEncoder {
public:
    TGifEncoder(std::string fileName, int fd) : fileName_(std::move(fileName))
    {
        int error = 0;
        gif_ = EGifOpenFileHandle(fd, &error);
        if (!gif_) Fail(error);
        // The loop and frame-delay extensions need GIF89a, so that version is chosen.
        EGifSetGifVersion(gif_, true);
    }

    ~TGifEncoder()
    {
        // Reached with a handle only when Close was not called, as after an exception; the result
        // is dropped because a destructor must not throw.
        if (gif_) EGifCloseFile(gif_, nullptr);
    }
    TGifEncoder(const TGifEncoder&) = delete;
    TGifEncoder& operator=(const TGifEncoder&) = delete;

    void PutScreen(int width, int height, const ColorMapObject* palette)
    {
        Check(EGifPutScreenDesc(gif_, width, height, 8, 0, palette));
    }

    // The application extension that browsers read as "loop forever".
    void PutLoopForever()
    {
        // The sub-block's number, then the repeat count as two bytes, low first; 0 repeats without
        // end.
        static constexpr unsigned char loopCount[3] = {1, 0, 0};
        Check(EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE));
        Check(EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0"));
        Check(EGifPutExtensionBlock(gif_, sizeof loopCount, loopCount));
        Check(EGifPutExtensionTrailer(gif_));
    }

    void PutFrameHeader(int width, int height, int delayCentiseconds)
    {
        GraphicsControlBlock control{};
        control.DisposalMode = DISPOSE_DO_NOT;
        control.DelayTime = delayCentiseconds;
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType extension[4];
        const std::size_t length = EGifGCBToExtension(&control, extension);
        Check(EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension));
        // The frame brings no palette of its own and uses the one given to PutScreen.
        Check(EGifPutImageDesc(gif_, 0, 0, width, height, false, nullptr));
    }

    void PutLine(std::vector<GifPixelType>& line)
    {
        Check(EGifPutLine(gif_, line.data(), static_cast<int>(line.size())));
    }

    void Close()
    {
        int error = 0;
        // gif_ is cleared first, so a failure thrown below does not make the destructor close the
        // handle again.
        const int result = EGifCloseFile(std::exchange(gif_, nullptr), &error);
        if (result != GIF_OK) Fail(error);
    }

private:
    void Check(int result)
    {
        if (result != GIF_OK) Fail(gif_->Error);
    }

    [[noreturn]] void Fail(int error) const
    {
        const char* const text = GifErrorString(error);
        throw Sysutils::EWriteError("Cannot write GIF " + Sysutils::Quoted(fileName_) + ": " +
                                    (text ? text : "unknown error"));
    }

    std::string fileName_;
    GifFileType* gif_ = nullptr;
};

void Report(const TGifAnimation& animation, int done)
{
    if (animation.OnProgress) animation.OnProgress(done, 2 * animation.FrameCount);
}

}  // namespace

void WriteGif(const std::string& fileName, const TGifAnimation& animation)
{
    if (animation.Width > MaxGifSide || animation.Height > MaxGifSide)
        throw Sysutils::ERangeError("A GIF of " + std::to_string(animation.Width) + " x " +
                                    std::to_string(animation.Height) + " pixels exceeds the format's " +
                                    std::to_string(MaxGifSide) + " per side");
    TPalette palette;
    for (int frame = 0; frame < animation.FrameCount; ++frame) {
        palette.Gather(animation.DrawFrame(frame));
        Report(animation, frame + 1);
    }
    palette.Finish();

    Sysutils::TFileAside file(fileName);
    // EGifCloseFile closes the descriptor it writes to, so the encoder gets a duplicate. Declared
    // after file, the encoder is also destroyed first when something throws.
    TGifEncoder encoder(fileName, dup(file.Descriptor()));
    encoder.PutScreen(animation.Width, animation.Height, palette.MakeColorMap().get());
    encoder.PutLoopForever();
    // GIF delays are hundredths of a second, rounded to the nearest: 25 ms gives 3, 24 ms gives 2.
    const int delay = (animation.DelayMs + 5) / 10;
    std::vector<GifPixelType> line(static_cast<std::size_t>(animation.Width));
    for (int frame = 0; frame < animation.FrameCount; ++frame) {
        const Graphics::TPixelBuffer pixels = animation.DrawFrame(frame);
        encoder.PutFrameHeader(animation.Width, animation.Height, delay);
        for (int y = 0; y < animation.Height; ++y) {
            palette.MapRow(pixels.Row(y), animation.Width, line.data());
            encoder.PutLine(line);
        }
        Report(animation, animation.FrameCount + frame + 1);
    }
    // Closing writes the end of the GIF and reports late write errors, so it must come before
    // Commit.
    encoder.Close();
    file.Commit();
}

}  // namespace QuorventaTool
