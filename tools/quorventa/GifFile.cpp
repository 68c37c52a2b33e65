#include "GifFile.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The format (GIF89a): a header with the screen's size and the global palette, the extension that
// makes it loop, then per frame a graphic control extension (its delay), an image descriptor (its
// place and size) and its palette indices in LZW codes, cut into sub-blocks; a trailer ends it.
// The palette is known only once every frame has been read, so the frames are encoded into memory
// first and the file is written whole after them.

namespace QuorventaTool {

namespace {

constexpr int MaxPaletteColors = 256;
constexpr int MaxGifSide = 0xFFFF;

// Little-endian bytes of the format, built in memory.
class TGifBytes {
public:
    void Byte(std::uint8_t value) { bytes_.push_back(value); }
    void Word(int value)
    {
        Byte(static_cast<std::uint8_t>(value & 0xFF));
        Byte(static_cast<std::uint8_t>(value >> 8));
    }
    void Text(std::string_view text) { bytes_.insert(bytes_.end(), text.begin(), text.end()); }
    void Bytes(const std::uint8_t* bytes, std::size_t count) { bytes_.insert(bytes_.end(), bytes, bytes + count); }
    void Clear() { bytes_.clear(); }
    std::string_view View() const { return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()}; }

private:
    std::vector<std::uint8_t> bytes_;
};

struct TRgb {
    std::uint8_t Red;
    std::uint8_t Green;
    std::uint8_t Blue;
};

TRgb RgbOf(std::uint32_t pixel)
{
    return {static_cast<std::uint8_t>(pixel & 0xFF), static_cast<std::uint8_t>((pixel >> 8) & 0xFF),
            static_cast<std::uint8_t>((pixel >> 16) & 0xFF)};
}

// The frames' colours as palette indices, given in the order the colours first appear and looked
// up in a small open-addressed table. Past 256 colours the palette overflows; cut, every colour
// keeps its top 3 bits of red and green and 2 of blue.
class TPalette {
public:
    TPalette() { slots_.fill({NoPixel, 0}); }

    // Every pixel is looked up: with the few colours of a board the first slot holds it, and no
    // pixel's lookup waits for the one before.
    void MapRow(const std::uint32_t* pixels, int count, std::uint8_t* indices)
    {
        for (int x = 0; x < count; ++x) indices[x] = cut_ ? CutIndex(pixels[x]) : Lookup(pixels[x]);
    }

    bool Overflowed() const { return overflowed_; }
    // The bits the indices given so far need, 2 at the least, as the format's codes start.
    int CodeSize() const
    {
        int bits = 2;
        while (!cut_ && (std::size_t{1} << bits) < colors_.size()) ++bits;
        return cut_ ? 8 : bits;
    }
    // From now on every colour is cut.
    void Cut()
    {
        cut_ = true;
        overflowed_ = false;
    }

    // As many entries as the format's power of two needs, 2 at the least; unused ones black.
    std::vector<TRgb> Entries() const
    {
        std::vector<TRgb> entries;
        if (cut_) {
            for (int index = 0; index < MaxPaletteColors; ++index) entries.push_back(CutEntry(index));
            return entries;
        }
        for (const std::uint32_t pixel : colors_) entries.push_back(RgbOf(pixel));
        std::size_t size = 2;
        while (size < entries.size()) size *= 2;
        entries.resize(size, TRgb{0, 0, 0});
        return entries;
    }

private:
    // Pixels are 0x00BBGGRR, so this matches none.
    static constexpr std::uint32_t NoPixel = 0xFFFFFFFFu;
    // Four slots per colour at the most keep the probes short.
    static constexpr int SlotBits = 10;

    struct TSlot {
        std::uint32_t Pixel;
        std::uint8_t Index;
    };

    std::uint8_t Lookup(std::uint32_t pixel)
    {
        for (std::uint32_t slot = (pixel * 0x9E3779B1u) >> (32 - SlotBits);; slot = (slot + 1) & (slots_.size() - 1)) {
            if (slots_[slot].Pixel == pixel) return slots_[slot].Index;
            if (slots_[slot].Pixel != NoPixel) continue;
            if (colors_.size() == MaxPaletteColors) {
                overflowed_ = true;
                return 0;
            }
            slots_[slot] = {pixel, static_cast<std::uint8_t>(colors_.size())};
            colors_.push_back(pixel);
            return slots_[slot].Index;
        }
    }

    static std::uint8_t CutIndex(std::uint32_t pixel)
    {
        const TRgb rgb = RgbOf(pixel);
        return static_cast<std::uint8_t>((rgb.Red >> 5) << 5 | (rgb.Green >> 5) << 2 | rgb.Blue >> 6);
    }

    static TRgb CutEntry(int index)
    {
        return {static_cast<std::uint8_t>((index >> 5 & 7) * 255 / 7),
                static_cast<std::uint8_t>((index >> 2 & 7) * 255 / 7), static_cast<std::uint8_t>((index & 3) * 255 / 3)};
    }

    std::array<TSlot, std::size_t{1} << SlotBits> slots_;
    std::vector<std::uint32_t> colors_;
    bool cut_ = false;
    bool overflowed_ = false;
};

// The format's LZW for one frame's indices: codes from one bit wider than the frame's minimum code
// size up to 12 bits, written from the lowest bit up, and a clear code once the table is full. A
// code grows a bit once the next one to be assigned reaches its width's end, as the decoder, which
// assigns each code one step later, expects. The table packs each string's key (its prefix code
// and last index) with its code into one word, so that it stays in the first-level cache; before
// it, each prefix remembers the string it was extended to last, which repeats in runs of a colour.
class TLzwEncoder {
public:
    explicit TLzwEncoder(TGifBytes& out) : out_(out) {}

    // Indices below 2 to the power of minimumCodeSize (2 to 8).
    void Encode(const std::vector<std::uint8_t>& indices, int minimumCodeSize)
    {
        minimumCodeSize_ = minimumCodeSize;
        out_.Byte(static_cast<std::uint8_t>(minimumCodeSize));
        bits_ = 0;
        bitCount_ = 0;
        blockSize_ = 0;
        Reset();
        Put(ClearCode());
        if (!indices.empty()) {
            int prefix = indices.front();
            for (std::size_t i = 1; i < indices.size(); ++i) prefix = Extend(prefix, indices[i]);
            Put(prefix);
        }
        Put(ClearCode() + 1);
        if (bitCount_ > 0) PutByte(static_cast<std::uint8_t>(bits_));
        FlushBlock();
        out_.Byte(0);
    }

private:
    // One short of 12 bits' 4096, as the common decoders expect the clear code there.
    static constexpr int LastCode = 4095;
    static constexpr int MaxWidth = 12;
    static constexpr int SlotBits = 13;
    static constexpr std::uint32_t Slots = std::uint32_t{1} << SlotBits;
    static constexpr std::uint32_t Empty = ~std::uint32_t{0};
    static constexpr int CodeBits = 12;
    static constexpr int BlockLimit = 255;

    int ClearCode() const { return 1 << minimumCodeSize_; }

    // The code of prefix followed by index, or, where the table has no such string, prefix sent
    // and index the start of the next one.
    int Extend(int prefix, std::uint8_t index)
    {
        TLastExtension& last = lastExtension_[static_cast<std::size_t>(prefix)];
        if (last.Index == index && last.Code != 0) return last.Code;
        const std::uint32_t key = static_cast<std::uint32_t>(prefix) << 8 | index;
        std::uint32_t slot = (key * 0x9E3779B1u) >> (32 - SlotBits);
        for (; slots_[slot] != Empty; slot = (slot + 1) & (Slots - 1))
            if (slots_[slot] >> CodeBits == key) {
                last = {index, static_cast<std::uint16_t>(slots_[slot] & ((1u << CodeBits) - 1))};
                return last.Code;
            }
        Put(prefix);
        if (nextCode_ >= LastCode) {
            Put(ClearCode());
            Reset();
        } else {
            last = {index, static_cast<std::uint16_t>(nextCode_)};
            slots_[slot] = key << CodeBits | static_cast<std::uint32_t>(nextCode_++);
        }
        return index;
    }

    void Reset()
    {
        slots_.fill(Empty);
        lastExtension_.fill({0, 0});
        nextCode_ = ClearCode() + 2;
        width_ = minimumCodeSize_ + 1;
    }

    void Put(int code)
    {
        bits_ |= static_cast<std::uint32_t>(code) << bitCount_;
        bitCount_ += width_;
        for (; bitCount_ >= 8; bitCount_ -= 8, bits_ >>= 8) PutByte(static_cast<std::uint8_t>(bits_));
        if (nextCode_ >= (1 << width_) && width_ < MaxWidth) ++width_;
    }

    void PutByte(std::uint8_t byte)
    {
        block_[static_cast<std::size_t>(blockSize_++)] = byte;
        if (blockSize_ == BlockLimit) FlushBlock();
    }

    void FlushBlock()
    {
        if (blockSize_ == 0) return;
        out_.Byte(static_cast<std::uint8_t>(blockSize_));
        out_.Bytes(block_.data(), static_cast<std::size_t>(blockSize_));
        blockSize_ = 0;
    }

    // Per prefix code, the string that extended it last; a code of 0 is none, as no string has it.
    struct TLastExtension {
        std::uint8_t Index;
        std::uint16_t Code;
    };

    TGifBytes& out_;
    std::array<std::uint32_t, Slots> slots_;
    std::array<TLastExtension, LastCode + 1> lastExtension_;
    int minimumCodeSize_ = 8;
    int nextCode_ = 0;
    int width_ = 0;
    std::uint32_t bits_ = 0;
    int bitCount_ = 0;
    std::array<std::uint8_t, BlockLimit> block_{};
    int blockSize_ = 0;
};

void PutScreen(TGifBytes& out, int width, int height, const std::vector<TRgb>& palette)
{
    out.Text("GIF89a");
    out.Word(width);
    out.Word(height);
    int sizeBits = 1;
    while ((std::size_t{2} << (sizeBits - 1)) < palette.size()) ++sizeBits;
    // A global palette, 8 bits of colour resolution, its size as 2 to the power of 1 + the low bits.
    out.Byte(static_cast<std::uint8_t>(0x80 | 7 << 4 | (sizeBits - 1)));
    out.Byte(0);
    out.Byte(0);
    for (const TRgb& entry : palette) {
        out.Byte(entry.Red);
        out.Byte(entry.Green);
        out.Byte(entry.Blue);
    }
}

// The application extension that browsers read as "loop forever".
void PutLoopForever(TGifBytes& out)
{
    out.Text("\x21\xFF\x0B" "NETSCAPE2.0" "\x03\x01");
    out.Word(0);
    out.Byte(0);
}

// Each frame stays in place under the next one, for delay hundredths of a second.
void PutFrameHeader(TGifBytes& out, int width, int height, int delayCentiseconds)
{
    constexpr std::uint8_t LeaveInPlace = 1 << 2;
    out.Text("\x21\xF9\x04");
    out.Byte(LeaveInPlace);
    out.Word(delayCentiseconds);
    out.Byte(0);
    out.Byte(0);
    out.Byte(0x2C);
    out.Word(0);
    out.Word(0);
    out.Word(width);
    out.Word(height);
    out.Byte(0);
}

void Report(const TGifAnimation& animation, int done)
{
    if (animation.OnProgress) animation.OnProgress(done, animation.FrameCount);
}

// Every frame painted, read once into its indices and encoded; false as soon as the palette
// overflows. A frame's codes start as narrow as the colours seen so far allow.
bool EncodeFrames(const TGifAnimation& animation, TPalette& palette, TGifBytes& out)
{
    const int delay = (animation.DelayMs + 5) / 10;
    TLzwEncoder encoder(out);
    std::vector<std::uint8_t> indices(static_cast<std::size_t>(animation.Width) * animation.Height);
    for (int frame = 0; frame < animation.FrameCount; ++frame) {
        const Graphics::TPixelBuffer pixels = animation.DrawFrame(frame);
        for (int y = 0; y < animation.Height; ++y)
            palette.MapRow(pixels.Row(y), animation.Width,
                           indices.data() + static_cast<std::ptrdiff_t>(y) * animation.Width);
        if (palette.Overflowed()) return false;
        PutFrameHeader(out, animation.Width, animation.Height, delay);
        encoder.Encode(indices, palette.CodeSize());
        Report(animation, frame + 1);
    }
    return true;
}

}  // namespace

void WriteGif(const std::string& fileName, const TGifAnimation& animation)
{
    if (animation.Width > MaxGifSide || animation.Height > MaxGifSide)
        throw Sysutils::ERangeError("A GIF of " + std::to_string(animation.Width) + " x " +
                                    std::to_string(animation.Height) + " pixels exceeds the format's " +
                                    std::to_string(MaxGifSide) + " per side");
    TPalette palette;
    TGifBytes frames;
    if (!EncodeFrames(animation, palette, frames)) {
        palette.Cut();
        frames.Clear();
        EncodeFrames(animation, palette, frames);
    }
    TGifBytes head;
    PutScreen(head, animation.Width, animation.Height, palette.Entries());
    PutLoopForever(head);
    Sysutils::TFileAside file(fileName);
    file.Write(head.View());
    file.Write(frames.View());
    file.Write("\x3B");
    file.Commit();
}

}  // namespace QuorventaTool
