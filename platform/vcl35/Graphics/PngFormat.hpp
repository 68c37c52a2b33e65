#pragma once
// The PNG file format through libpng: any colour type read as 8-bit RGB, written as 8-bit RGB.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "GraphicsImage.hpp"

namespace Graphics::Png {

bool HasSignature(std::span<const std::uint8_t> bytes);
// With a background (0x00BBGGRR), alpha blends each pixel onto it; without, alpha is dropped, but
// for marking the pixels below one half clear. A malformed file raises EInvalidGraphic with
// libpng's reason.
Detail::TRasterImage Decode(std::span<const std::uint8_t> bytes, std::optional<std::uint32_t> background);
std::vector<std::uint8_t> Encode(const std::uint32_t* pixels, int width, int height);

}  // namespace Graphics::Png
