#include "PngFormat.hpp"

#include <algorithm>
#include <array>

namespace Graphics::Png {

namespace {

constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Deflate packs at most about 1032 bytes into one, and a row holds at least one filter byte and
// one bit a pixel: image data shorter than that cannot be complete, whatever its size claims.
constexpr std::uint64_t kMostDeflateRatio = 1032;

bool CanHoldImageData(std::size_t fileBytes, std::uint32_t width, std::uint32_t height)
{
    const std::uint64_t leastRawBytes = std::uint64_t{height} * (1 + (std::uint64_t{width} + 7) / 8);
    return std::uint64_t{fileBytes} * kMostDeflateRatio >= leastRawBytes;
}

}  // namespace

bool HasSignature(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= kSignature.size() && std::equal(kSignature.begin(), kSignature.end(), bytes.begin());
}

void CheckDecodableSize(std::size_t fileBytes, std::uint32_t width, std::uint32_t height)
{
    if (!Detail::FitsBitmapLimits(width, height))
        throw Sysutils::EInvalidGraphic("PNG size " + Detail::SizeText(width, height) + " is beyond the largest bitmap");
    if (!CanHoldImageData(fileBytes, width, height))
        throw Sysutils::EInvalidGraphic("PNG data of " + std::to_string(fileBytes) + " bytes is too short for " +
                                        Detail::SizeText(width, height));
}

}  // namespace Graphics::Png
