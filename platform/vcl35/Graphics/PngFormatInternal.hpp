// Internal to vcl35.bpl; not installed.
#pragma once
// The PNG file format: any colour type read as 8-bit RGB, written as 8-bit RGB. Through libpng on
// Linux and the web (PngFormatLibpng.cpp), through the Windows Imaging Component on Win32 (PngFormatWin32.cpp).
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "GraphicsImageInternal.hpp"

namespace Graphics::Png {

bool HasSignature(std::span<const std::uint8_t> bytes);
// With a background (0x00BBGGRR), alpha blends each pixel onto it; without, alpha is dropped, but
// for marking the pixels below one half clear. A malformed file raises EInvalidGraphic with the
// decoder's reason.
Detail::TRasterImage Decode(std::span<const std::uint8_t> bytes, std::optional<std::uint32_t> background);
std::vector<std::uint8_t> Encode(const std::uint32_t* pixels, int width, int height);

// Before a decoder takes memory for the picture: a size beyond the largest bitmap, or one whose
// image data cannot fit in a file of fileBytes, raises EInvalidGraphic.
void CheckDecodableSize(std::size_t fileBytes, std::uint32_t width, std::uint32_t height);
// The same for the size the file's header chunk gives, for a decoder that takes memory before it
// tells the size; a file too short for its header is left to the decoder.
void CheckHeaderSize(std::span<const std::uint8_t> bytes);
// Every whole chunk up to IEND, ancillary ones too, must pass its CRC check, so that both
// targets' decoders, which forgive different chunks, give one verdict; EInvalidGraphic naming the
// chunk and its offset. A chunk cut short is left to the decoder.
void CheckChunks(std::span<const std::uint8_t> bytes);
// Decoded 0xAABBGGRR pixels lose their alpha as Decode says.
void ApplyAlpha(Detail::TRasterImage& image, std::optional<std::uint32_t> background);

}  // namespace Graphics::Png
