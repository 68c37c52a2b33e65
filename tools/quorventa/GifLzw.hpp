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
    static constexpr std::size_t TableSlots = 8192;
    static constexpr std::size_t MaxBlockBytes = 255;

    // Per prefix code, the string that extended it last; a code of 0 is none, as no string has it.
    struct TLastExtension {
        std::uint8_t Index;
        std::uint16_t Code;
    };

    int Extend(int prefix, std::uint8_t index);
    void Reset();
    void Put(int code);
    void PutByte(std::uint8_t byte);
    void FlushBlock();

    // Each string's key (its prefix code and last index) and code packed in one word, so that the
    // table stays in the first-level cache; all ones is an empty slot. A clear empties only the
    // slots taken since the last one.
    std::array<std::uint32_t, TableSlots> slots_;
    std::vector<std::uint16_t> taken_;
    std::array<TLastExtension, MaxCode + 1> lastExtension_{};
    int minCodeSize_ = 2;
    int clearCode_ = 4;
    int nextCode_ = 6;
    int codeBits_ = 3;
    std::uint32_t bits_ = 0;
    int bitCount_ = 0;
    std::array<std::uint8_t, MaxBlockBytes> block_{};
    std::size_t blockSize_ = 0;
    std::string* out_ = nullptr;
};

}  // namespace QuorventaTool
