#pragma once
// The variable-length LZW code of GIF image data, as every decoder reads it: codes grow from the
// minimum code size plus one to 12 bits, and the table starts over with a clear code when full.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace QuorventaTool {

// An image's indices, every one below 2^MinCodeSize, which is 2 to 8, and where its data goes.
struct TLzwImage {
    const std::uint8_t* Indices = nullptr;
    std::size_t Count = 0;
    int MinCodeSize = 2;
    std::string* Out = nullptr;
};

class TLzwEncoder {
public:
    // Appends an image's data to its out: the minimum code size byte, the codes of the indices
    // in sub-blocks of at most 255 bytes, and the empty block that ends them.
    void Encode(const TLzwImage& image);

    // Two images encoded as each alone, in turns: each index's lookup waits for the one before
    // it, so two images' lookups overlap where one's cannot.
    static void EncodeTogether(TLzwEncoder& first, const TLzwImage& firstImage, TLzwEncoder& second,
                               const TLzwImage& secondImage);

private:
    static constexpr int MaxCode = 4095;

    class TRun;

    // The code of each string by its prefix code and last index, (prefix << minimum code size) |
    // index, 0 where there is none, as no string has it; empty between images. A clear empties
    // only the entries taken since the last one.
    std::vector<std::uint16_t> codes_;
    std::array<std::uint32_t, MaxCode + 1> taken_{};
    // The codes packed into bytes, before they are cut into sub-blocks.
    std::vector<std::uint8_t> packed_;
};

}  // namespace QuorventaTool
