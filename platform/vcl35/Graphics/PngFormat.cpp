/*
 * Checks PNG data before it is decoded and settles the alpha of the pixels afterwards. The size
 * checks weigh the claimed width and height against the bitmap limits and against what the file's
 * length could hold, so a tiny file cannot ask for a huge picture. The chunk check walks the file
 * from the signature on and compares each chunk's stored CRC with one computed here. Decoded
 * pixels then either blend onto a background or lose their alpha, with the mostly transparent ones
 * flagged.
 */
#include "PngFormatInternal.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace Graphics::Png {

namespace {

constexpr std::array<std::uint8_t, 8> Signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Deflate packs at most about 1032 bytes into one, and a row holds at least one filter byte and
// one bit a pixel: image data shorter than that cannot be complete, whatever its size claims.
constexpr std::uint64_t MostDeflateRatio = 1032;

bool CanHoldImageData(std::size_t fileBytes, std::uint32_t width, std::uint32_t height)
{
    // The width in bits is rounded up to whole bytes, and 64-bit arithmetic keeps the sums from
    // wrapping. A picture of 10000 x 10000 needs at least (1 + 1250) * 10000 = 12510000 raw bytes,
    // so a file under 12123 bytes is refused.
    const std::uint64_t leastRawBytes = std::uint64_t{height} * (1 + (std::uint64_t{width} + 7) / 8);
    return std::uint64_t{fileBytes} * MostDeflateRatio >= leastRawBytes;
}

// In the picture's own (sRGB) values, as browsers and viewers blend.
std::uint32_t Blend(std::uint32_t rgba, std::uint32_t background)
{
    const std::uint32_t alpha = rgba >> 24;
    std::uint32_t blended = 0;
    for (const int shift : {0, 8, 16}) {
        const std::uint32_t front = rgba >> shift & 0xFF;
        const std::uint32_t back = background >> shift & 0xFF;
        // Adding 127 before dividing by 255 rounds to the nearest value: front 255 over back 0 at
        // alpha 128 gives 32767 / 255 = 128. Alpha 255 gives exactly the front and alpha 0 exactly
        // the back. The top byte of the result stays zero.
        blended |= (front * alpha + back * (255 - alpha) + 127) / 255 << shift;
    }
    return blended;
}

std::uint32_t BigEndian(std::span<const std::uint8_t> bytes, std::size_t at)
{
    // The caller must make sure that four bytes exist from at onwards. Each byte is widened to
    // unsigned before its shift, so a high first byte cannot reach an int's sign bit.
    return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 | std::uint32_t{bytes[at + 2]} << 8 |
           bytes[at + 3];
}

constexpr std::array<std::uint32_t, 256> CrcTable()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        // Works out the effect of eight single-bit steps for each byte value, so that ChunkCrc
        // needs one lookup a byte. The table is built at compile time.
        for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

// Over the chunk's type and data, as the format defines it.
std::uint32_t ChunkCrc(std::span<const std::uint8_t> typeAndData)
{
    static constexpr std::array<std::uint32_t, 256> Table = CrcTable();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const std::uint8_t byte : typeAndData) crc = Table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

}  // namespace

bool HasSignature(std::span<const std::uint8_t> bytes)
{
    // The length test comes first, since equal would otherwise read past the end of a short
    // buffer.
    return bytes.size() >= Signature.size() && std::equal(Signature.begin(), Signature.end(), bytes.begin());
}

void CheckDecodableSize(std::size_t fileBytes, std::uint32_t width, std::uint32_t height)
{
    if (!Detail::FitsBitmapLimits(width, height))
        throw Sysutils::EInvalidGraphic("PNG size " + Detail::SizeText(width, height) +
                                        " is beyond the largest bitmap");
    if (!CanHoldImageData(fileBytes, width, height))
        throw Sysutils::EInvalidGraphic("PNG data of " + std::to_string(fileBytes) + " bytes is too short for " +
                                        Detail::SizeText(width, height));
}

// After the signature: the header chunk's length and type, then its width and height, big-endian.
void CheckHeaderSize(std::span<const std::uint8_t> bytes)
{
    // Eight signature bytes, four of length and four of type put the width at 16 and the height at
    // 20, so 24 bytes must be there.
    constexpr std::size_t WidthAt = 16;
    if (!HasSignature(bytes) || bytes.size() < WidthAt + 8) return;
    if (std::string_view(reinterpret_cast<const char*>(bytes.data()) + 12, 4) != "IHDR") return;
    CheckDecodableSize(bytes.size(), BigEndian(bytes, WidthAt), BigEndian(bytes, WidthAt + 4));
}

void CheckChunks(std::span<const std::uint8_t> bytes)
{
    // Four bytes each of length, type and CRC surround a chunk's data.
    constexpr std::size_t FramingBytes = 12;
    std::size_t at = Signature.size();
    // The signature test comes first, so the subtraction never wraps on a short buffer; later, at
    // moves only past chunks already found to fit. A chunk at 8 with 13 data bytes has its CRC at
    // 29, and the next one starts at 33.
    while (HasSignature(bytes) && bytes.size() - at >= FramingBytes) {
        const std::uint64_t length = BigEndian(bytes, at);
        if (length > bytes.size() - at - FramingBytes) return;
        const auto typeAndData = bytes.subspan(at + 4, 4 + static_cast<std::size_t>(length));
        const std::string_view type(reinterpret_cast<const char*>(typeAndData.data()), 4);
        if (ChunkCrc(typeAndData) != BigEndian(bytes, at + 8 + static_cast<std::size_t>(length)))
            throw Sysutils::EInvalidGraphic("PNG data: the " + std::string(type) + " chunk at offset " +
                                            std::to_string(at) + " fails its CRC check");
        // Bytes after IEND are not looked at.
        if (type == "IEND") return;
        at += FramingBytes + static_cast<std::size_t>(length);
    }
}

void ApplyAlpha(Detail::TRasterImage& image, std::optional<std::uint32_t> background)
{
    if (background) {
        for (std::uint32_t& pixel : image.Pixels) pixel = Blend(pixel, *background);
        return;
    }
    for (std::size_t i = 0; i < image.Pixels.size(); ++i) {
        std::uint32_t& pixel = image.Pixels[i];
        if (pixel >> 24 < 0x80) {
            // The flags are made at the first clear pixel, so a picture without one keeps Clear
            // empty. resize sets them all to false, which is right for the pixels already passed.
            // Alpha 0x7F counts as clear, 0x80 does not.
            if (image.Clear.empty()) image.Clear.resize(image.Pixels.size());
            image.Clear[i] = true;
        }
        // A clear pixel keeps its colour bits; only its flag tells it apart.
        pixel &= 0x00FFFFFFu;
    }
}

}  // namespace Graphics::Png
