#pragma once
// The variable-length LZW code of GIF image data, as every decoder reads it: codes grow from the
// minimum code size plus one to 12 bits, and the table starts over with a clear code when full.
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
    struct TEntry {
        std::uint32_t Key = 0;
        std::uint16_t Code = 0;
        // Entries of an older table count as empty, so that a clear costs nothing.
        std::uint16_t Table = 0;
    };

    void Reset();
    int Find(std::uint32_t key) const;
    void Insert(std::uint32_t key, int code);
    void Put(int code);
    void PutByte(std::uint8_t byte);
    void EndBlocks();

    std::vector<TEntry> entries_;
    std::uint16_t table_ = 0;
    int minCodeSize_ = 2;
    int clearCode_ = 4;
    int nextCode_ = 6;
    int codeBits_ = 3;
    std::uint32_t bits_ = 0;
    int bitCount_ = 0;
    std::string* out_ = nullptr;
    std::size_t blockStart_ = 0;
};

}  // namespace QuorventaTool
