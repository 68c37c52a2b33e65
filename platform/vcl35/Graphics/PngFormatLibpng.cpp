/*
 * Reads and writes PNG through libpng's simplified png_image interface. Decode has the chunks
 * checked, reads the header, has the size checked before pixels are allocated, then fills the
 * raster as 0xAABBGGRR and passes it to ApplyAlpha. Encode packs the pixels into R, G, B bytes,
 * dropping the top byte, and writes them to memory. In both, a guard releases the image when the
 * function is left, also by an exception.
 */
#include "PngFormatInternal.hpp"

#include <bit>
#include <png.h>

namespace Graphics::Png {

namespace {

// Four bytes per pixel that read as 0xAABBGGRR in native order.
constexpr png_uint_32 NativeRgba = std::endian::native == std::endian::little ? PNG_FORMAT_RGBA : PNG_FORMAT_ABGR;

[[noreturn]] void Fail(const png_image& image)
{
    // The message lives inside image, so it is copied into the exception before unwinding runs the
    // caller's guard.
    throw Sysutils::EInvalidGraphic(std::string("PNG data: ") + image.message);
}

// Frees what libpng holds for an image however reading ends.
struct TImageGuard {
    png_image& Image;
    ~TImageGuard() { png_image_free(&Image); }
};

png_image NewImage()
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    return image;
}

}  // namespace

Detail::TRasterImage Decode(std::span<const std::uint8_t> bytes, std::optional<std::uint32_t> background)
{
    CheckChunks(bytes);
    png_image image = NewImage();
    const TImageGuard guard{image};
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) Fail(image);
    CheckDecodableSize(bytes.size(), image.width, image.height);
    const auto width = static_cast<int>(image.width);
    const auto height = static_cast<int>(image.height);
    Detail::TRasterImage result{width, height, Detail::AllocatePixels(width, height, 0), {}};
    image.format = NativeRgba;
    // A row stride of 0 means rows packed without gaps, which is how Pixels is laid out.
    if (!png_image_finish_read(&image, nullptr, result.Pixels.data(), 0, nullptr)) Fail(image);
    ApplyAlpha(result, background);
    return result;
}

std::vector<std::uint8_t> Encode(const std::uint32_t* pixels, int width, int height)
{
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::vector<std::uint8_t> rgb(count * 3);
    for (std::size_t i = 0; i < count; ++i) {
        rgb[3 * i] = static_cast<std::uint8_t>(pixels[i]);
        rgb[3 * i + 1] = static_cast<std::uint8_t>(pixels[i] >> 8);
        rgb[3 * i + 2] = static_cast<std::uint8_t>(pixels[i] >> 16);
    }
    png_image image = NewImage();
    const TImageGuard guard{image};
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // This call only measures; the macro adds the & to image and size itself. The second call sets
    // size to the bytes written.
    if (!png_image_write_get_memory_size(image, size, 0, rgb.data(), 0, nullptr)) Fail(image);
    std::vector<std::uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgb.data(), 0, nullptr)) Fail(image);
    out.resize(size);
    return out;
}

}  // namespace Graphics::Png
