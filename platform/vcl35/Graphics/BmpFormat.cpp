/*
 * Translates between BMP files and rows of 32-bit pixels with red in the low byte. Decoding
 * validates the headers, reads the palette and channel masks, checks that the pixel data is
 * complete and then converts row by row, turning bottom-up files over. Encoding writes a fixed
 * 54-byte header and bottom-up rows. Both directions share the rule that stored rows are padded to
 * four bytes. Alpha is not read from a file, and malformed input raises through Fail.
 */
#include "BmpFormatInternal.hpp"

#include <array>
#include <bit>
#include <cstdlib>

namespace Graphics::Bmp {

namespace {

constexpr std::size_t FileHeaderSize = 14;
constexpr std::size_t InfoHeaderSize = 40;
constexpr std::uint32_t BiRgb = 0;
constexpr std::uint32_t BiBitFields = 3;
constexpr std::uint32_t BiAlphaBitFields = 6;
constexpr std::int32_t PixelsPerMetre = 3780;  // 96 pixels per inch

[[noreturn]] void Fail(const std::string& what) { throw Sysutils::EInvalidGraphic("BMP " + what); }

std::uint32_t LittleEndian(const std::uint8_t* at, std::size_t count)
{
    // Starts at the last byte, the most significant one: 34 12 in hex gives first 0x12, then
    // 0x1234.
    std::uint32_t value = 0;
    while (count-- > 0) value = value << 8 | at[count];
    return value;
}

// Neither reader checks the range, so a Require that covers the offset has to come first.
std::uint32_t U16(std::span<const std::uint8_t> bytes, std::size_t offset) { return LittleEndian(&bytes[offset], 2); }
std::uint32_t U32(std::span<const std::uint8_t> bytes, std::size_t offset) { return LittleEndian(&bytes[offset], 4); }

// The end is exclusive, so a part that finishes exactly at the last byte passes. It is 64 bits
// wide so that offsets and sizes taken from the file can be summed without wrapping.
void Require(std::span<const std::uint8_t> bytes, std::uint64_t end, const std::string& part)
{
    if (end > bytes.size())
        Fail(part + " truncated: it needs " + std::to_string(end) + " bytes, the file has " +
             std::to_string(bytes.size()));
}

// One colour channel of a bit-field pixel, scaled to 8 bits.
class TChannel {
public:
    TChannel() = default;
    // The shift is the number of zero bits below the mask, and the width is counted from there to
    // its highest set bit: 0x03E0 gives shift 5 and 5 bits. A zero mask is handled apart and makes
    // a channel that reads 0.
    explicit TChannel(std::uint32_t mask)
        : mask_(mask), shift_(mask ? std::countr_zero(mask) : 0), bits_(mask ? std::bit_width(mask >> shift_) : 0)
    {
    }

    std::uint32_t Level(std::uint32_t pixel) const
    {
        const std::uint32_t value = (pixel & mask_) >> shift_;
        // Wide channels keep their top 8 bits, so 1023 in 10 bits becomes 255. Narrow ones are
        // scaled with rounding so that full stays full: in 5 bits, 31 becomes 255 and 16 becomes
        // (4080 + 15) / 31 = 132.
        if (bits_ >= 8) return value >> (bits_ - 8);
        if (bits_ == 0) return 0;
        const std::uint32_t top = (1u << bits_) - 1;
        return (value * 255 + top / 2) / top;
    }

private:
    std::uint32_t mask_ = 0;
    int shift_ = 0;
    int bits_ = 0;
};

struct THeader {
    std::uint32_t PixelOffset = 0;
    std::uint32_t HeaderSize = 0;
    // Width and height are 64 bits wide so that the smallest 32-bit height can be negated without
    // overflow.
    std::int64_t Width = 0;
    std::int64_t Height = 0;  // negative for top-down rows
    unsigned BitCount = 0;
    std::uint32_t Compression = 0;
    std::uint32_t ColorsUsed = 0;
};

bool IsSupportedHeaderSize(std::uint32_t size)
{
    return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

bool IsSupportedBitCount(unsigned bitCount)
{
    return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 || bitCount == 32;
}

void CheckCompression(const THeader& header)
{
    if (header.Compression == BiRgb) return;
    if (header.Compression != BiBitFields && header.Compression != BiAlphaBitFields)
        Fail("compression " + std::to_string(header.Compression) + " is not supported");
    // Masks are applied only by the branch of DecodeRow that handles 16 and 32 bits, so other
    // depths are refused here.
    if (header.BitCount != 16 && header.BitCount != 32)
        Fail("bit fields need 16 or 32 bits per pixel, not " + std::to_string(header.BitCount));
}

THeader ReadHeader(std::span<const std::uint8_t> bytes)
{
    // Only enough is required at first to read the info header's own size, which then tells how
    // much more must be there. The smallest accepted size, 40, makes 54 bytes, enough for the last
    // field read, at 46 to 49.
    Require(bytes, FileHeaderSize + 4, "file header");
    THeader header;
    header.PixelOffset = U32(bytes, 10);
    header.HeaderSize = U32(bytes, FileHeaderSize);
    if (!IsSupportedHeaderSize(header.HeaderSize))
        Fail("info header of " + std::to_string(header.HeaderSize) + " bytes is not supported");
    Require(bytes, FileHeaderSize + header.HeaderSize, "info header");
    header.Width = static_cast<std::int32_t>(U32(bytes, 18));
    header.Height = static_cast<std::int32_t>(U32(bytes, 22));
    header.BitCount = U16(bytes, 28);
    header.Compression = U32(bytes, 30);
    header.ColorsUsed = U32(bytes, 46);

    const std::int64_t rows = std::abs(header.Height);
    // Only the height may be negative, and zero is refused for both. Limits are tested on the row
    // count without its sign, before the decoder computes sizes from it.
    if (header.Width <= 0 || rows == 0) Fail("size " + Detail::SizeText(header.Width, header.Height) + " is invalid");
    if (!Detail::FitsBitmapLimits(header.Width, rows))
        Fail("size " + Detail::SizeText(header.Width, rows) + " is beyond the largest bitmap");
    if (!IsSupportedBitCount(header.BitCount))
        Fail("bit count " + std::to_string(header.BitCount) + " is not supported");
    CheckCompression(header);
    return header;
}

std::array<TChannel, 3> ReadChannels(std::span<const std::uint8_t> bytes, const THeader& header)
{
    // Without masks in the file, 16-bit pixels are read as 5 bits per channel with the top bit
    // ignored, and 32-bit pixels as blue, green, red and an ignored byte.
    if (header.Compression == BiRgb)
        return header.BitCount == 16 ? std::array{TChannel(0x7C00), TChannel(0x03E0), TChannel(0x001F)}
                                     : std::array{TChannel(0xFF0000), TChannel(0xFF00), TChannel(0xFF)};
    // Masks sit in the larger headers, or right after the basic one.
    const std::size_t at = FileHeaderSize + InfoHeaderSize;
    // With a 40-byte info header the masks lie beyond what ReadHeader has checked, so their 12
    // bytes need a check of their own.
    Require(bytes, at + 12, "colour masks");
    return {TChannel(U32(bytes, at)), TChannel(U32(bytes, at + 4)), TChannel(U32(bytes, at + 8))};
}

// Entries past the stored ones read black, so that no index can leave the table.
std::array<std::uint32_t, 256> ReadPalette(std::span<const std::uint8_t> bytes, const THeader& header)
{
    std::array<std::uint32_t, 256> palette{};
    if (header.BitCount > 8) return palette;
    const std::uint32_t capacity = 1u << header.BitCount;
    // A stored count of 0 stands for the full table, such as 16 colours at 4 bits. A larger count
    // than the depth can index is refused, which also keeps the loop below within the 256 entries.
    const std::uint32_t count = header.ColorsUsed ? header.ColorsUsed : capacity;
    if (count > capacity)
        Fail("palette of " + std::to_string(count) + " colours is too large for " + std::to_string(header.BitCount) +
             " bits per pixel");
    const std::size_t at = FileHeaderSize + header.HeaderSize;
    Require(bytes, at + std::uint64_t{4} * count, "palette");
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t entry = at + 4 * i;
        // Entries are stored as blue, green, red and an unused byte, hence the reversed order and
        // the step of 4.
        palette[i] =
            std::uint32_t{bytes[entry + 2]} | std::uint32_t{bytes[entry + 1]} << 8 | std::uint32_t{bytes[entry]} << 16;
    }
    return palette;
}

// The palette serves depths up to 8 bits and the channels serve 16 and 32; 24-bit rows use
// neither.
struct TRowFormat {
    unsigned BitCount;
    std::array<std::uint32_t, 256> Palette;
    std::array<TChannel, 3> Channels;  // red, green, blue
};

void DecodeRow(const std::uint8_t* row, std::uint32_t* out, int width, const TRowFormat& format)
{
    switch (format.BitCount) {
    case 1:
    case 4:
    case 8: {
        const unsigned bits = format.BitCount;
        const unsigned mask = (1u << bits) - 1;
        for (int x = 0; x < width; ++x) {
            const unsigned bit = static_cast<unsigned>(x) * bits;
            // The leftmost pixel sits in the highest bits of a byte. At 4 bits, x = 0 shifts by 4
            // and takes the upper half, and x = 1 shifts by 0 and takes the lower. At 1 bit, x =
            // 10 reads byte 1 shifted by 5.
            out[x] = format.Palette[(row[bit / 8] >> (8 - bits - bit % 8)) & mask];
        }
        break;
    }
    case 24:
        for (int x = 0; x < width; ++x, row += 3)
            out[x] = std::uint32_t{row[2]} | std::uint32_t{row[1]} << 8 | std::uint32_t{row[0]} << 16;
        break;
    default: {
        const std::size_t size = format.BitCount / 8;
        for (int x = 0; x < width; ++x, row += size) {
            const std::uint32_t pixel = LittleEndian(row, size);
            out[x] = format.Channels[0].Level(pixel) | format.Channels[1].Level(pixel) << 8 |
                     format.Channels[2].Level(pixel) << 16;
        }
        break;
    }
    }
}

// Rounds the bits of a row up to whole 32-bit units. Three pixels of 24 bits are 72 bits, so (72 +
// 31) / 32 * 4 = 12 bytes: 9 of pixels and 3 of padding.
std::int64_t RowStride(std::int64_t width, unsigned bitsPerPixel) { return (width * bitsPerPixel + 31) / 32 * 4; }

void Put(std::vector<std::uint8_t>& out, std::size_t offset, std::uint32_t value, int count)
{
    for (int i = 0; i < count; ++i)
        out[offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

bool HasSignature(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
}

Detail::TRasterImage Decode(std::span<const std::uint8_t> bytes)
{
    if (!HasSignature(bytes)) Fail("signature " + Sysutils::Quoted("BM") + " is missing");
    const THeader header = ReadHeader(bytes);
    const TRowFormat format{header.BitCount, ReadPalette(bytes, header), ReadChannels(bytes, header)};
    if (header.PixelOffset >= bytes.size())
        Fail("pixel offset " + std::to_string(header.PixelOffset) + " is past the end of the " +
             std::to_string(bytes.size()) + "-byte file");
    const int width = static_cast<int>(header.Width);
    const int rows = static_cast<int>(std::abs(header.Height));
    const std::int64_t stride = RowStride(width, header.BitCount);
    // This comes before the pixels are allocated, so a short file that claims a huge size fails
    // without taking the memory. It also lets DecodeRow read without checks.
    Require(bytes, header.PixelOffset + stride * rows, "pixel data");

    Detail::TRasterImage image{width, rows, Detail::AllocatePixels(width, rows, 0), {}};
    const bool bottomUp = header.Height > 0;
    for (int row = 0; row < rows; ++row) {
        // In a bottom-up file of 3 rows, stored row 0 goes to y = 2.
        const int y = bottomUp ? rows - 1 - row : row;
        DecodeRow(bytes.data() + header.PixelOffset + stride * row, image.Pixels.data() + std::int64_t{y} * width,
                  width, format);
    }
    return image;
}

// The caller must pass 24 or 32 bits and width times height pixels; SaveToBmpStream checks the
// depth and skips empty bitmaps.
std::vector<std::uint8_t> Encode(const std::uint32_t* pixels, int width, int height, int bitsPerPixel)
{
    const auto bytesPerPixel = static_cast<std::size_t>(bitsPerPixel / 8);
    const auto stride = static_cast<std::size_t>(RowStride(width, static_cast<unsigned>(bitsPerPixel)));
    const std::size_t headers = FileHeaderSize + InfoHeaderSize;
    const std::size_t imageSize = stride * static_cast<std::size_t>(height);
    // The vector starts zeroed, and header fields not written below, row padding and the fourth
    // byte of 32-bit pixels rely on that.
    std::vector<std::uint8_t> out(headers + imageSize);
    out[0] = 'B';
    out[1] = 'M';
    Put(out, 2, static_cast<std::uint32_t>(out.size()), 4);
    Put(out, 10, headers, 4);
    Put(out, 14, InfoHeaderSize, 4);
    Put(out, 18, static_cast<std::uint32_t>(width), 4);
    // A positive height marks the rows as bottom-up, which the loop below must match by starting
    // with the last row.
    Put(out, 22, static_cast<std::uint32_t>(height), 4);
    Put(out, 26, 1, 2);
    Put(out, 28, static_cast<std::uint32_t>(bitsPerPixel), 2);
    Put(out, 30, BiRgb, 4);
    Put(out, 34, static_cast<std::uint32_t>(imageSize), 4);
    Put(out, 38, PixelsPerMetre, 4);
    Put(out, 42, PixelsPerMetre, 4);
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* source = pixels + static_cast<std::ptrdiff_t>(height - 1 - y) * width;
        std::uint8_t* target = out.data() + headers + stride * static_cast<std::size_t>(y);
        for (int x = 0; x < width; ++x, target += bytesPerPixel) {
            // Files store blue first while pixels keep red lowest: 0x336699 is written as 33, 66,
            // 99.
            target[0] = static_cast<std::uint8_t>(source[x] >> 16);
            target[1] = static_cast<std::uint8_t>(source[x] >> 8);
            target[2] = static_cast<std::uint8_t>(source[x]);
        }
    }
    return out;
}

}  // namespace Graphics::Bmp
