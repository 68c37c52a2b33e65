#include "GifFile.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "GifLzw.hpp"

namespace QuorventaTool {

namespace {

constexpr int MaxPaletteColors = 256;
constexpr int MaxGifSide = 0xFFFF;
constexpr int MaxPasses = 0x10000;
// Pixels are 0x00BBGGRR, so this matches none.
constexpr std::uint32_t NoPixel = 0xFFFFFFFFu;
// Leave the frame in place: the next one is drawn over it.
constexpr int DisposeDoNot = 1;

std::uint8_t Red(std::uint32_t pixel) { return pixel & 0xFF; }
std::uint8_t Green(std::uint32_t pixel) { return (pixel >> 8) & 0xFF; }
std::uint8_t Blue(std::uint32_t pixel) { return (pixel >> 16) & 0xFF; }

void PutWord(std::string& out, int value)
{
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8 & 0xFF));
}

// Neighbouring pixels mostly share a colour, so each lookup first tries the previous one.
class TPalette {
public:
    void Gather(const Graphics::TPixelBuffer& frame)
    {
        for (int y = 0; y < frame.Height && !quantized_; ++y) GatherRow(frame.Row(y), frame.Width);
    }

    void Finish()
    {
        colors_.assign(seen_.begin(), seen_.end());
        std::sort(colors_.begin(), colors_.end());
        seen_.clear();
        lastPixel_ = NoPixel;
    }

    // The index no colour uses, for transparent pixels; -1 when every one is taken.
    int TransparentIndex() const
    {
        return quantized_ || colors_.size() == MaxPaletteColors ? -1 : static_cast<int>(colors_.size());
    }

    // The format counts entries in powers of two, 4 at the least, as the code size is 2 at the least.
    int TableBits() const
    {
        const int used = quantized_ ? MaxPaletteColors : std::min<int>(MaxPaletteColors, colors_.size() + 1);
        return std::max(2, static_cast<int>(std::bit_width(static_cast<unsigned>(used - 1))));
    }

    void PutTable(std::string& out) const
    {
        const std::size_t entries = std::size_t{1} << TableBits();
        for (std::size_t index = 0; index < entries; ++index) {
            const std::uint32_t pixel = quantized_               ? QuantizedPixel(static_cast<int>(index))
                                        : index < colors_.size() ? colors_[index]
                                                                 : 0;
            out += {static_cast<char>(Red(pixel)), static_cast<char>(Green(pixel)), static_cast<char>(Blue(pixel))};
        }
    }

    std::uint8_t IndexOf(std::uint32_t pixel)
    {
        if (pixel != lastPixel_) {
            lastPixel_ = pixel;
            lastIndex_ = Lookup(pixel);
        }
        return lastIndex_;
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

    std::uint8_t Lookup(std::uint32_t pixel) const
    {
        if (quantized_) return (Red(pixel) >> 5) << 5 | (Green(pixel) >> 5) << 2 | Blue(pixel) >> 6;
        return static_cast<std::uint8_t>(std::lower_bound(colors_.begin(), colors_.end(), pixel) - colors_.begin());
    }

    static std::uint32_t QuantizedPixel(int index)
    {
        return static_cast<std::uint32_t>((index >> 5 & 7) * 255 / 7) |
               static_cast<std::uint32_t>((index >> 2 & 7) * 255 / 7) << 8 |
               static_cast<std::uint32_t>((index & 3) * 255 / 3) << 16;
    }

    std::unordered_set<std::uint32_t> seen_;
    std::vector<std::uint32_t> colors_;
    bool quantized_ = false;
    std::uint32_t lastPixel_ = NoPixel;
    std::uint8_t lastIndex_ = 0;
};

struct TArea {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};

// Encodes frame after frame, each against the one before it.
class TFrameEncoder {
public:
    TFrameEncoder(const TGifAnimation& animation, TPalette& palette)
        : animation_(animation),
          palette_(palette),
          shown_(static_cast<std::size_t>(animation.Width) * animation.Height),
          delay_((animation.DelayMs + 5) / 10)
    {
    }

    void Put(const Graphics::TPixelBuffer& frame, bool first, std::string& out)
    {
        const TArea area = first ? TArea{0, 0, animation_.Width, animation_.Height} : ChangedArea(frame);
        MapArea(frame, area);
        std::string opaque;
        lzw_.Encode(opaque_.data(), opaque_.size(), palette_.TableBits(), opaque);
        std::string clear;
        const int transparent = first ? -1 : palette_.TransparentIndex();
        if (transparent >= 0 && unchanged_ > 0) lzw_.Encode(clear_.data(), clear_.size(), palette_.TableBits(), clear);
        const bool useClear = !clear.empty() && clear.size() < opaque.size();
        PutHeaders(area, useClear ? transparent : -1, out);
        out += useClear ? clear : opaque;
        Remember(frame, area);
    }

private:
    bool Changed(const Graphics::TPixelBuffer& frame, int x, int y) const
    {
        return frame.Row(y)[x] != shown_[static_cast<std::size_t>(y) * animation_.Width + x];
    }

    // The smallest rectangle holding every changed pixel; a frame like the one before holds one
    // unchanged pixel.
    TArea ChangedArea(const Graphics::TPixelBuffer& frame) const
    {
        int left = frame.Width, right = -1, top = frame.Height, bottom = -1;
        for (int y = 0; y < frame.Height; ++y) {
            const std::uint32_t* const row = frame.Row(y);
            const std::uint32_t* const before = shown_.data() + static_cast<std::size_t>(y) * animation_.Width;
            int x = 0;
            while (x < frame.Width && row[x] == before[x]) ++x;
            if (x == frame.Width) continue;
            int last = frame.Width - 1;
            while (row[last] == before[last]) --last;
            left = std::min(left, x);
            right = std::max(right, last);
            top = std::min(top, y);
            bottom = y;
        }
        if (right < 0) return {0, 0, 1, 1};
        return {left, top, right - left + 1, bottom - top + 1};
    }

    // The area's indices, as they are and with unchanged pixels transparent.
    void MapArea(const Graphics::TPixelBuffer& frame, const TArea& area)
    {
        const std::size_t count = static_cast<std::size_t>(area.Width) * area.Height;
        opaque_.resize(count);
        clear_.resize(count);
        unchanged_ = 0;
        const auto transparent = static_cast<std::uint8_t>(std::max(0, palette_.TransparentIndex()));
        std::size_t i = 0;
        for (int y = area.Top; y < area.Top + area.Height; ++y)
            for (int x = area.Left; x < area.Left + area.Width; ++x, ++i) {
                opaque_[i] = palette_.IndexOf(frame.Row(y)[x]);
                const bool same = !Changed(frame, x, y);
                unchanged_ += same;
                clear_[i] = same ? transparent : opaque_[i];
            }
    }

    void PutHeaders(const TArea& area, int transparent, std::string& out) const
    {
        out += {'\x21', '\xF9', '\x04', static_cast<char>(DisposeDoNot << 2 | (transparent >= 0 ? 1 : 0))};
        PutWord(out, delay_);
        out += {static_cast<char>(std::max(0, transparent)), '\0'};
        out.push_back('\x2C');
        for (const int value : {area.Left, area.Top, area.Width, area.Height}) PutWord(out, value);
        out.push_back('\0');
    }

    void Remember(const Graphics::TPixelBuffer& frame, const TArea& area)
    {
        for (int y = area.Top; y < area.Top + area.Height; ++y)
            std::memcpy(shown_.data() + static_cast<std::size_t>(y) * animation_.Width + area.Left,
                        frame.Row(y) + area.Left, sizeof(std::uint32_t) * area.Width);
    }

    const TGifAnimation& animation_;
    TPalette& palette_;
    // What a viewer shows after the frames so far.
    std::vector<std::uint32_t> shown_;
    const int delay_;
    TLzwEncoder lzw_;
    std::vector<std::uint8_t> opaque_;
    std::vector<std::uint8_t> clear_;
    std::size_t unchanged_ = 0;
};

void CheckAnimation(const TGifAnimation& animation)
{
    if (animation.Width < 1 || animation.Height < 1 || animation.Width > MaxGifSide || animation.Height > MaxGifSide)
        throw Sysutils::ERangeError("A GIF of " + std::to_string(animation.Width) + " x " +
                                    std::to_string(animation.Height) + " pixels is outside the format's 1 to " +
                                    std::to_string(MaxGifSide) + " per side");
    if (animation.FrameCount < 1)
        throw Sysutils::ERangeError("A GIF needs a frame; " + std::to_string(animation.FrameCount) + " were given");
    if (animation.Passes < 0 || animation.Passes > MaxPasses)
        throw Sysutils::ERangeError("A GIF cannot play " + std::to_string(animation.Passes) +
                                    " times; 0 (for ever) to " + std::to_string(MaxPasses) + " can be given");
}

void PutScreen(const TGifAnimation& animation, const TPalette& palette, std::string& out)
{
    out += "GIF89a";
    PutWord(out, animation.Width);
    PutWord(out, animation.Height);
    // A global table of 8-bit colours; background index and aspect ratio 0.
    out += {static_cast<char>(0xF0 | (palette.TableBits() - 1)), '\0', '\0'};
    palette.PutTable(out);
}

// The application extension that browsers read as the count of repeats after the first pass, 0
// for ever; one pass needs none.
void PutRepeats(const TGifAnimation& animation, std::string& out)
{
    if (animation.Passes == 1) return;
    out += "\x21\xFF\x0BNETSCAPE2.0\x03\x01";
    PutWord(out, animation.Passes == 0 ? 0 : animation.Passes - 1);
    out.push_back('\0');
}

void Report(const TGifAnimation& animation, int done)
{
    if (animation.OnProgress) animation.OnProgress(done, 2 * animation.FrameCount);
}

}  // namespace

void EncodeGif(const TGifAnimation& animation, const std::function<void(std::string_view bytes)>& write)
{
    CheckAnimation(animation);
    TPalette palette;
    for (int frame = 0; frame < animation.FrameCount; ++frame) {
        palette.Gather(animation.DrawFrame(frame));
        Report(animation, frame + 1);
    }
    palette.Finish();

    std::string out;
    PutScreen(animation, palette, out);
    PutRepeats(animation, out);
    write(out);
    TFrameEncoder encoder(animation, palette);
    for (int frame = 0; frame < animation.FrameCount; ++frame) {
        out.clear();
        encoder.Put(animation.DrawFrame(frame), frame == 0, out);
        write(out);
        Report(animation, animation.FrameCount + frame + 1);
    }
    write(";");
}

}  // namespace QuorventaTool
