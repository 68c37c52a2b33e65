/*
 * Turns the bytes of an xwd dump into a picture, in the order header, checks, colours, pixels.
 * THeader decodes the leading words, and CheckLayout then proves that the sizes they claim fit the
 * file. The pointer arithmetic and unchecked reads after that rely on those checks, so they must
 * run first. One TChannel each for red, green and blue then turns a raw pixel value into 8 bits,
 * and ReadXwd joins the three results. Refusals go through Refuse, and those made here come before
 * the picture is resized.
 */
#include "XwdFile.hpp"

#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include <quorventa/Sysutils.hpp>

namespace QvTest {

namespace {

// Each value is the index of a 32-bit word in the header, so the order is the file's and a field's
// byte offset is four times its value. The words after NColors are decoded but have no name here.
enum TField {
    HeaderSize,
    FileVersion,
    PixmapFormat,
    PixmapDepth,
    PixmapWidth,
    PixmapHeight,
    XOffset,
    ByteOrder,
    BitmapUnit,
    BitmapBitOrder,
    BitmapPad,
    BitsPerPixel,
    BytesPerLine,
    VisualClass,
    RedMask,
    GreenMask,
    BlueMask,
    BitsPerRgb,
    ColormapEntries,
    NColors,
    FieldCount = 25
};

// Indexed by TField, so the names must stay in the enumerators' order.
constexpr std::array<const char*, NColors + 1> FieldNames = {
    "header_size",   "file_version",   "pixmap_format",  "pixmap_depth",     "pixmap_width",
    "pixmap_height", "xoffset",        "byte_order",     "bitmap_unit",      "bitmap_bit_order",
    "bitmap_pad",    "bits_per_pixel", "bytes_per_line", "visual_class",     "red_mask",
    "green_mask",    "blue_mask",      "bits_per_rgb",   "colormap_entries", "ncolors"};

constexpr std::size_t HeaderBytes = FieldCount * 4;
// Of these, 4 bytes of pixel and three 2-byte intensities are read; the last 2 are not.
constexpr std::size_t ColorBytes = 12;
constexpr std::uint32_t XwdFileVersion = 7;
constexpr std::uint32_t ZPixmapFormat = 2;
constexpr std::uint32_t TrueColorClass = 4;
constexpr std::uint32_t DirectColorClass = 5;
constexpr std::uint32_t MsbFirst = 1;

[[noreturn]] void Refuse(const std::string& what) { throw Sysutils::EInvalidGraphic("XWD file: " + what); }

// Checks no bounds: the caller must know that four bytes exist at the offset.
std::uint32_t BigEndianAt(std::string_view bytes, std::size_t offset)
{
    std::uint32_t value = 0;
    // Without the cast, a byte of 0x80 or more would be sign-extended where char is signed and
    // overwrite the higher bytes.
    for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<std::uint8_t>(bytes[offset + i]);
    return value;
}

class THeader {
public:
    explicit THeader(std::string_view bytes)
    {
        if (bytes.size() < HeaderBytes)
            Refuse(std::to_string(bytes.size()) + " bytes, shorter than the " + std::to_string(HeaderBytes) +
                   "-byte header");
        for (std::size_t i = 0; i < fields_.size(); ++i) fields_[i] = BigEndianAt(bytes, 4 * i);
    }

    std::uint32_t operator[](TField field) const { return fields_[field]; }

    // For example, 16 bits per pixel gives "bits_per_pixel 16 (byte 44) is not 24 or 32", as that
    // field is word 11. The field must have an entry in FieldNames.
    void Require(TField field, bool holds, const std::string& expectation) const
    {
        if (!holds)
            Refuse(std::string(FieldNames[field]) + " " + std::to_string(fields_[field]) + " (byte " +
                   std::to_string(4 * field) + ") " + expectation);
    }

private:
    std::array<std::uint32_t, FieldCount> fields_{};
};

// Where a colour channel sits in a pixel value, and how its value becomes 8 bits: stretched on a
// TrueColor visual, looked up in the colours that follow the header on a DirectColor one (xwd
// writes one for each value there, as 16-bit intensities).
class TChannel {
public:
    TChannel(const THeader& header, TField maskField, std::string_view colors, std::size_t colorOffset)
    {
        const std::uint32_t mask = header[maskField];
        // 64 bits wide, because shifting a 32-bit one by 32 places is undefined.
        const std::uint64_t pixelRange = std::uint64_t{1} << header[BitsPerPixel];
        shift_ = std::countr_zero(mask);
        // A zero mask has 32 trailing zeros, too many to shift by, so it is kept from the shift
        // and refused just below.
        const std::uint32_t field = mask == 0 ? 0 : mask >> shift_;
        // A run of ones shares no bit with its successor: 0xFF0000 shifts down to 0xFF, and 0xFF &
        // 0x100 is 0. A mask of 0xF0F0 shifts down to 0xF0F, and 0xF0F & 0xF10 leaves 0xF00, so it
        // is refused.
        header.Require(maskField, mask != 0 && (field & (field + 1)) == 0 && mask < pixelRange,
                       "is not one run of bits inside the pixel");
        max_ = field;
        if (header[VisualClass] != DirectColorClass) return;
        // Also bounds the table allocated next by the number of colours, which CheckLayout has
        // found to fit in the file.
        header.Require(NColors, header[NColors] > max_,
                       "colours do not give each of the " + std::to_string(std::uint64_t{max_} + 1) + " values of " +
                           FieldNames[maskField]);
        lookup_.assign(std::size_t{max_} + 1, 0);
        for (std::size_t color = 0; color < header[NColors]; ++color) {
            const std::size_t at = color * ColorBytes;
            // The colour's own pixel value picks the slot, not its place in the file, so colours
            // may come in any order. The last one for a slot wins, and a slot without one stays 0.
            const std::uint32_t index = (BigEndianAt(colors, at) >> shift_) & max_;
            // Keeps the high byte of the 16-bit intensity.
            lookup_[index] = static_cast<std::uint8_t>(colors[at + 4 + colorOffset]);
        }
    }

    std::uint32_t Of(std::uint32_t pixel) const
    {
        const std::uint64_t value = (pixel >> shift_) & max_;
        if (!lookup_.empty()) return lookup_[value];
        // Rounds to nearest; max_ is not 0, since the constructor refuses an empty mask. With 5
        // bits, 16 becomes (4080 + 15) / 31 = 132 and 31 becomes 255. The 64-bit value keeps the
        // product from overflowing under wide masks.
        return static_cast<std::uint32_t>((value * 255 + max_ / 2) / max_);
    }

private:
    int shift_ = 0;
    std::uint32_t max_ = 0;
    // Empty means the channel is stretched rather than looked up.
    std::vector<std::uint8_t> lookup_;
};

// Takes the most significant byte first, whichever end it is at: 11 22 33 in hex gives 0x332211
// when the least significant byte leads.
std::uint32_t PixelAt(const char* bytes, std::uint32_t bytesPerPixel, bool msbFirst)
{
    std::uint32_t value = 0;
    for (std::uint32_t i = 0; i < bytesPerPixel; ++i) {
        const auto byte = static_cast<std::uint8_t>(bytes[msbFirst ? i : bytesPerPixel - 1 - i]);
        value = value << 8 | byte;
    }
    return value;
}

// The order matters: the subtractions near the end cannot wrap below zero because the header size,
// and then the colours, have already been found to fit.
void CheckLayout(const THeader& header, std::size_t fileSize)
{
    header.Require(HeaderSize, header[HeaderSize] >= HeaderBytes && header[HeaderSize] <= fileSize,
                   "is not between the header's " + std::to_string(HeaderBytes) + " bytes and the file's " +
                       std::to_string(fileSize));
    header.Require(FileVersion, header[FileVersion] == XwdFileVersion, "is not 7");
    header.Require(PixmapFormat, header[PixmapFormat] == ZPixmapFormat, "is not ZPixmap (2)");
    header.Require(VisualClass, header[VisualClass] == TrueColorClass || header[VisualClass] == DirectColorClass,
                   "is neither TrueColor (4) nor DirectColor (5)");
    header.Require(BitsPerPixel, header[BitsPerPixel] == 24 || header[BitsPerPixel] == 32, "is not 24 or 32");
    header.Require(ByteOrder, header[ByteOrder] <= MsbFirst, "is neither LSBFirst (0) nor MSBFirst (1)");
    header.Require(XOffset, header[XOffset] == 0, "is not 0");
    header.Require(PixmapWidth, header[PixmapWidth] >= 1 && header[PixmapWidth] <= Graphics::MaxBitmapSide,
                   "is not between 1 and " + std::to_string(Graphics::MaxBitmapSide));
    header.Require(PixmapHeight, header[PixmapHeight] >= 1 && header[PixmapHeight] <= Graphics::MaxBitmapSide,
                   "is not between 1 and " + std::to_string(Graphics::MaxBitmapSide));
    header.Require(PixmapHeight, std::uint64_t{header[PixmapWidth]} * header[PixmapHeight] <= Graphics::MaxBitmapPixels,
                   "makes more than " + std::to_string(Graphics::MaxBitmapPixels) + " pixels");
    // Rows may be longer than their pixels, as with padding: 3 pixels of 24 bits need 9 bytes, and
    // 12 are accepted.
    header.Require(BytesPerLine,
                   header[BytesPerLine] >= std::uint64_t{header[PixmapWidth]} * (header[BitsPerPixel] / 8),
                   "is shorter than a row of pixels");

    const std::uint64_t afterHeader = fileSize - header[HeaderSize];
    const std::uint64_t colorBytes = std::uint64_t{header[NColors]} * ColorBytes;
    header.Require(NColors, colorBytes <= afterHeader,
                   "colours do not fit in the " + std::to_string(afterHeader) + " bytes after the header");
    const std::uint64_t pixelBytes = std::uint64_t{header[PixmapHeight]} * header[BytesPerLine];
    header.Require(PixmapHeight, pixelBytes <= afterHeader - colorBytes,
                   "rows of " + std::to_string(header[BytesPerLine]) + " bytes do not fit in the " +
                       std::to_string(afterHeader - colorBytes) + " bytes after the colours");
}

}  // namespace

void ReadXwd(std::string_view bytes, Graphics::TBitmap& picture)
{
    const THeader header(bytes);
    CheckLayout(header, bytes.size());
    // Starts at the size the header states, not at HeaderBytes, since the window's name lies
    // between the fixed fields and the colours.
    const std::string_view colors = bytes.substr(header[HeaderSize], std::size_t{header[NColors]} * ColorBytes);
    // Each colour: its pixel, then red, green and blue in 16 bits, high byte first.
    const TChannel red(header, RedMask, colors, 0);
    const TChannel green(header, GreenMask, colors, 2);
    const TChannel blue(header, BlueMask, colors, 4);

    const std::uint32_t bytesPerPixel = header[BitsPerPixel] / 8;
    const bool msbFirst = header[ByteOrder] == MsbFirst;
    const char* rows = bytes.data() + header[HeaderSize] + std::size_t{header[NColors]} * ColorBytes;
    const auto width = static_cast<int>(header[PixmapWidth]);
    const auto height = static_cast<int>(header[PixmapHeight]);
    picture.SetSize(width, height);
    for (int y = 0; y < height; ++y) {
        // Steps by the stated row length, so padding at a row's end is skipped.
        const char* row = rows + static_cast<std::size_t>(y) * header[BytesPerLine];
        std::uint32_t* target = picture.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            const char* bytesOfPixel = row + static_cast<std::size_t>(x) * bytesPerPixel;
            const std::uint32_t pixel = PixelAt(bytesOfPixel, bytesPerPixel, msbFirst);
            // Each channel gives at most 255, so the three do not overlap and the top byte stays
            // 0.
            target[x] = red.Of(pixel) | green.Of(pixel) << 8 | blue.Of(pixel) << 16;
        }
    }
}

}  // namespace QvTest
