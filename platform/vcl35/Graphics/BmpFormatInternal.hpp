// Internal to vcl35.bpl; not installed.
#pragma once
// The BMP file format: reading the common uncompressed and bit-field variants, writing 24 and 32 bits.
#include <cstdint>
#include <span>
#include <vector>

#include "GraphicsImageInternal.hpp"

namespace Graphics::Bmp {

bool HasSignature(std::span<const std::uint8_t> bytes);
// Raises EInvalidGraphic naming what is wrong with a malformed or unsupported file.
Detail::TRasterImage Decode(std::span<const std::uint8_t> bytes);
// A bottom-up BITMAPINFOHEADER file of 24 or 32 bits per pixel from rows of width pixels.
std::vector<std::uint8_t> Encode(const std::uint32_t* pixels, int width, int height, int bitsPerPixel);

}  // namespace Graphics::Bmp
