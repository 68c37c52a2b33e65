#include "GifFile.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>
#include <utility>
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
// Indices that change this many times less often than another's code to fewer bytes.
constexpr std::size_t FarFewer = 2;

std::uint8_t Red(std::uint32_t pixel) { return pixel & 0xFF; }
std::uint8_t Green(std::uint32_t pixel) { return (pixel >> 8) & 0xFF; }
std::uint8_t Blue(std::uint32_t pixel) { return (pixel >> 16) & 0xFF; }

void PutWord(std::string& out, int value)
{
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8 & 0xFF));
}

// The frames' colours as palette indices, given in the order the colours first appear and looked
// up in a small open-addressed table. Index 0 is kept for the pixels a frame leaves as they were
// shown, so up to 255 colours keep their own; past that the palette overflows, and cut, every
// colour keeps its top 3 bits of red and green and 2 of blue (with no index to spare).
class TPalette {
public:
    TPalette() { slots_.fill({NoPixel, 0}); }

    // A colour is found in its first slot but for a collision, so each pixel is looked up there
    // with no branch that a change of colour could mispredict.
    void MapRow(const std::uint32_t* pixels, int count, std::uint8_t* indices)
    {
        if (cut_) {
            for (int x = 0; x < count; ++x) indices[x] = CutIndex(pixels[x]);
            return;
        }
        for (int x = 0; x < count; ++x) {
            const TSlot& slot = slots_[FirstSlot(pixels[x])];
            indices[x] = slot.Pixel == pixels[x] ? slot.Index : Lookup(pixels[x]);
        }
    }

    bool Overflowed() const { return overflowed_; }
    // From now on every colour is cut.
    void Cut()
    {
        cut_ = true;
        overflowed_ = false;
    }

    // The index no colour uses, for transparent pixels; -1 when there is none.
    int TransparentIndex() const { return cut_ ? -1 : 0; }

    // The format counts entries in powers of two, 4 at the least, as the code size is 2 at the
    // least; the indices given so far fit.
    int TableBits() const
    {
        const int used = cut_ ? MaxPaletteColors : static_cast<int>(colors_.size()) + 1;
        return std::max(2, static_cast<int>(std::bit_width(static_cast<unsigned>(used - 1))));
    }

    void PutTable(std::string& out) const
    {
        const std::size_t entries = std::size_t{1} << TableBits();
        for (std::size_t index = 0; index < entries; ++index) {
            const std::uint32_t pixel = cut_                         ? CutPixel(static_cast<int>(index))
                                        : index - 1 < colors_.size() ? colors_[index - 1]
                                                                     : 0;
            out += {static_cast<char>(Red(pixel)), static_cast<char>(Green(pixel)), static_cast<char>(Blue(pixel))};
        }
    }

private:
    // Four slots per colour at the most keep the probes short.
    static constexpr int SlotBits = 10;

    struct TSlot {
        std::uint32_t Pixel;
        std::uint8_t Index;
    };

    static std::uint32_t FirstSlot(std::uint32_t pixel) { return (pixel * 0x9E3779B1u) >> (32 - SlotBits); }

    [[gnu::noinline]] std::uint8_t Lookup(std::uint32_t pixel)
    {
        for (std::uint32_t slot = FirstSlot(pixel);; slot = (slot + 1) & (slots_.size() - 1)) {
            if (slots_[slot].Pixel == pixel) return slots_[slot].Index;
            if (slots_[slot].Pixel != NoPixel) continue;
            if (colors_.size() == MaxPaletteColors - 1) {
                overflowed_ = true;
                return 0;
            }
            colors_.push_back(pixel);
            slots_[slot] = {pixel, static_cast<std::uint8_t>(colors_.size())};
            return slots_[slot].Index;
        }
    }

    static std::uint8_t CutIndex(std::uint32_t pixel)
    {
        return static_cast<std::uint8_t>((Red(pixel) >> 5) << 5 | (Green(pixel) >> 5) << 2 | Blue(pixel) >> 6);
    }

    static std::uint32_t CutPixel(int index)
    {
        return static_cast<std::uint32_t>((index >> 5 & 7) * 255 / 7) |
               static_cast<std::uint32_t>((index >> 2 & 7) * 255 / 7) << 8 |
               static_cast<std::uint32_t>((index & 3) * 255 / 3) << 16;
    }

    std::array<TSlot, std::size_t{1} << SlotBits> slots_;
    std::vector<std::uint32_t> colors_;
    bool cut_ = false;
    bool overflowed_ = false;
};

struct TArea {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};

// A frame taken and waiting for its images to be encoded: the indices of its area as they are
// and with unchanged pixels transparent, and which of the two are encoded.
struct TPendingFrame {
    TArea Area;
    int MinCodeSize = 2;
    int Transparent = -1;
    bool EncodeOpaque = false;
    bool EncodeClear = false;
    std::vector<std::uint8_t> Opaque;
    std::vector<std::uint8_t> Clear;
    std::string OpaqueData;
    std::string ClearData;
};

// Encodes frame after frame, each against the one before it. A frame's pixels are read once, into
// their palette indices, and the changes are found among the indices, which is also what a viewer
// shows (two colours cut alike show alike). Two frames are taken before their images are encoded,
// in pairs.
class TFrameEncoder {
public:
    TFrameEncoder(const TGifAnimation& animation, TPalette& palette)
        : animation_(animation),
          palette_(palette),
          indices_(static_cast<std::size_t>(animation.Width) * animation.Height),
          shown_(indices_.size()),
          delay_((animation.DelayMs + 5) / 10)
    {
    }

    // False when the frame's colours overflow the palette.
    bool Take(const Graphics::TPixelBuffer& frame, bool first)
    {
        for (int y = 0; y < animation_.Height; ++y) palette_.MapRow(frame.Row(y), animation_.Width, Row(indices_, y));
        if (palette_.Overflowed()) return false;
        TPendingFrame& pending = pending_[pendingCount_++];
        pending.Area = first ? TArea{0, 0, animation_.Width, animation_.Height} : ChangedArea();
        pending.MinCodeSize = palette_.TableBits();
        pending.Transparent = first ? -1 : palette_.TransparentIndex();
        const std::size_t unchanged = TakeArea(pending);
        const std::size_t opaqueChanges = Changes(pending.Opaque);
        const std::size_t clearChanges = Changes(pending.Clear);
        const bool clearWorthTrying = pending.Transparent >= 0 && unchanged > 0;
        // Where one way has far fewer changes of index than the other, it is the smaller one; only
        // when they are close are both encoded to see.
        pending.EncodeOpaque = !clearWorthTrying || clearChanges * FarFewer >= opaqueChanges;
        pending.EncodeClear = clearWorthTrying && opaqueChanges * FarFewer >= clearChanges;
        std::swap(indices_, shown_);
        return true;
    }

    bool Full() const { return pendingCount_ == pending_.size(); }

    // The frames taken, encoded and put in their order; returns how many.
    std::size_t Flush(std::string& out)
    {
        EncodeImages();
        for (std::size_t i = 0; i < pendingCount_; ++i) {
            const TPendingFrame& pending = pending_[i];
            const bool useClear =
                pending.EncodeClear && (!pending.EncodeOpaque || pending.ClearData.size() < pending.OpaqueData.size());
            PutHeaders(pending.Area, useClear ? pending.Transparent : -1, out);
            out += useClear ? pending.ClearData : pending.OpaqueData;
        }
        return std::exchange(pendingCount_, 0);
    }

private:
    std::uint8_t* Row(std::vector<std::uint8_t>& indices, int y) const
    {
        return indices.data() + static_cast<std::ptrdiff_t>(y) * animation_.Width;
    }

    // The smallest rectangle holding every changed pixel; a frame like the one before holds one
    // unchanged pixel.
    TArea ChangedArea()
    {
        int left = animation_.Width, right = -1, top = animation_.Height, bottom = -1;
        for (int y = 0; y < animation_.Height; ++y) {
            const std::uint8_t* const row = Row(indices_, y);
            const std::uint8_t* const before = Row(shown_, y);
            const int x = FirstChange(row, before, animation_.Width);
            if (x == animation_.Width) continue;
            const int last = LastChange(row, before, animation_.Width);
            left = std::min(left, x);
            right = std::max(right, last);
            top = std::min(top, y);
            bottom = y;
        }
        if (right < 0) return {0, 0, 1, 1};
        return {left, top, right - left + 1, bottom - top + 1};
    }

    // Rows are compared a word of indices at a time, then an index at a time in the word that
    // differs.
    static constexpr int WordBytes = sizeof(std::uint64_t);

    static bool SameWord(const std::uint8_t* row, const std::uint8_t* before)
    {
        std::uint64_t word = 0;
        std::uint64_t wordBefore = 0;
        std::memcpy(&word, row, WordBytes);
        std::memcpy(&wordBefore, before, WordBytes);
        return word == wordBefore;
    }

    // Where the row first differs from before; width where it does not.
    static int FirstChange(const std::uint8_t* row, const std::uint8_t* before, int width)
    {
        int x = 0;
        while (x + WordBytes <= width && SameWord(row + x, before + x)) x += WordBytes;
        while (x < width && row[x] == before[x]) ++x;
        return x;
    }

    // Where the row last differs from before, which it does somewhere.
    static int LastChange(const std::uint8_t* row, const std::uint8_t* before, int width)
    {
        int end = width;
        while (end >= WordBytes && SameWord(row + end - WordBytes, before + end - WordBytes)) end -= WordBytes;
        int last = end - 1;
        while (row[last] == before[last]) --last;
        return last;
    }

    // The area's indices, as they are and with unchanged pixels transparent; returns how many are
    // unchanged. Outside the area the frame shows what the one before showed, which the indices
    // already hold.
    std::size_t TakeArea(TPendingFrame& pending)
    {
        const TArea& area = pending.Area;
        const std::size_t count = static_cast<std::size_t>(area.Width) * area.Height;
        pending.Opaque.resize(count);
        pending.Clear.resize(count);
        const auto transparent = static_cast<std::uint8_t>(std::max(0, pending.Transparent));
        std::size_t unchanged = 0;
        for (int y = area.Top; y < area.Top + area.Height; ++y) {
            const std::size_t at = static_cast<std::size_t>(y - area.Top) * area.Width;
            unchanged += TakeRow(Row(indices_, y) + area.Left, Row(shown_, y) + area.Left, area.Width, transparent,
                                 pending.Opaque.data() + at, pending.Clear.data() + at);
        }
        return unchanged;
    }

    // A row's indices as they are and with unchanged ones transparent; returns how many are
    // unchanged. Simple loops, which the compiler vectorizes.
    static std::size_t TakeRow(const std::uint8_t* __restrict row, const std::uint8_t* __restrict before, int width,
                               std::uint8_t transparent, std::uint8_t* __restrict opaque,
                               std::uint8_t* __restrict clear)
    {
        std::size_t unchanged = 0;
        for (int x = 0; x < width; ++x) {
            const bool same = row[x] == before[x];
            opaque[x] = row[x];
            clear[x] = same ? transparent : row[x];
            unchanged += same;
        }
        return unchanged;
    }

    // How often an index differs from the one before it.
    static std::size_t Changes(const std::vector<std::uint8_t>& indices)
    {
        std::size_t changes = 0;
        for (std::size_t i = 1; i < indices.size(); ++i) changes += indices[i] != indices[i - 1];
        return changes;
    }

    // The images that the frames taken encode, two at a time.
    void EncodeImages()
    {
        images_.clear();
        for (std::size_t i = 0; i < pendingCount_; ++i) {
            TPendingFrame& pending = pending_[i];
            pending.OpaqueData.clear();
            pending.ClearData.clear();
            if (pending.EncodeOpaque)
                images_.push_back(
                    {pending.Opaque.data(), pending.Opaque.size(), pending.MinCodeSize, &pending.OpaqueData});
            if (pending.EncodeClear)
                images_.push_back(
                    {pending.Clear.data(), pending.Clear.size(), pending.MinCodeSize, &pending.ClearData});
        }
        std::size_t i = 0;
        for (; i + 1 < images_.size(); i += 2)
            TLzwEncoder::EncodeTogether(lzw_[0], images_[i], lzw_[1], images_[i + 1]);
        if (i < images_.size()) lzw_[0].Encode(images_[i]);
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

    const TGifAnimation& animation_;
    TPalette& palette_;
    // The frame's indices, and those a viewer shows after the frames before it.
    std::vector<std::uint8_t> indices_;
    std::vector<std::uint8_t> shown_;
    const int delay_;
    std::array<TPendingFrame, 2> pending_;
    std::size_t pendingCount_ = 0;
    std::vector<TLzwImage> images_;
    std::array<TLzwEncoder, 2> lzw_;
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
    if (animation.OnProgress) animation.OnProgress(done, animation.FrameCount);
}

// Every frame painted, read once and encoded; false as soon as the palette overflows.
bool EncodeFrames(const TGifAnimation& animation, TPalette& palette, std::string& out)
{
    TFrameEncoder encoder(animation, palette);
    int done = 0;
    const auto flush = [&] {
        for (std::size_t frames = encoder.Flush(out); frames > 0; --frames) Report(animation, ++done);
    };
    for (int frame = 0; frame < animation.FrameCount; ++frame) {
        if (!encoder.Take(animation.DrawFrame(frame), frame == 0)) return false;
        if (encoder.Full()) flush();
    }
    flush();
    return true;
}

}  // namespace

// The palette, which comes first, is known only once every frame has been read, so the frames
// are encoded into memory and handed on after it.
void EncodeGif(const TGifAnimation& animation, const std::function<void(std::string_view bytes)>& write)
{
    CheckAnimation(animation);
    TPalette palette;
    std::string frames;
    if (!EncodeFrames(animation, palette, frames)) {
        palette.Cut();
        frames.clear();
        EncodeFrames(animation, palette, frames);
    }
    std::string head;
    PutScreen(animation, palette, head);
    PutRepeats(animation, head);
    write(head);
    write(frames);
    write(";");
}

}  // namespace QuorventaTool
