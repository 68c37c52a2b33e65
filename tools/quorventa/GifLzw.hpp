#pragma once
// The variable-length LZW code of GIF image data, as every decoder reads it: codes grow from the
// minimum code size plus one to 12 bits, and the table starts over with a clear code when full.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace QuorventaTool {

class TLzwEncoder {
public:
    TLzwEncoder();

    // Appends an image's data to out: the minimum code size byte, the codes of the indices in
    // sub-blocks of at most 255 bytes, and the empty block that ends them. Every index must be
    // below 2^minCodeSize, which is 2 to 8.
    void Encode(const std::uint8_t* indices, std::size_t count, int minCodeSize, std::string& out);

private:
    static constexpr int MaxCode = 4095;

    // Per prefix code, the string that extended it last; an index that no byte has is none.
    struct TLastExtension {
        std::uint16_t Index;
        std::uint16_t Code;
    };

    // Packs the codes of the indices and returns their bytes' count.
    std::size_t EncodeCodes(const std::uint8_t* indices, std::size_t count);
    void Reset(int nextCode);
    void PutBlocks(std::size_t bytes, std::string& out) const;

    // The code of each string by its prefix code and last index, (prefix << minCodeSize) | index,
    // 0 where there is none, as no string has it; empty between images. A clear empties only the
    // entries taken since the last one.
    std::vector<std::uint16_t> codes_;
    std::array<std::uint32_t, MaxCode + 1> taken_{};
    std::size_t takenCount_ = 0;
    // Runs of one colour extend a prefix as it was extended last, which is tried first: this
    // table stays in the first-level cache.
    std::array<TLastExtension, MaxCode + 1> lastExtension_{};
    int minCodeSize_ = 2;
    // The codes packed into bytes, before they are cut into sub-blocks.
    std::vector<std::uint8_t> packed_;
};

}  // namespace QuorventaTool
