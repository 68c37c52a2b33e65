#include "GifLzw.hpp"

#include <algorithm>

namespace QuorventaTool {

namespace {

constexpr int MaxCodeBits = 12;
constexpr std::size_t MaxBlockBytes = 255;
constexpr std::uint16_t NoIndex = 0xFFFF;

// Codes gathered low bits first in a word and stored 32 bits at a time.
class TBitWriter {
public:
    explicit TBitWriter(std::uint8_t* out) : out_(out) {}

    void Put(int code, int width)
    {
        bits_ |= std::uint64_t{static_cast<std::uint32_t>(code)} << count_;
        count_ += width;
        if (count_ < 32) return;
        for (int byte = 0; byte < 4; ++byte) out_[byte] = static_cast<std::uint8_t>(bits_ >> 8 * byte);
        out_ += 4;
        bits_ >>= 32;
        count_ -= 32;
    }

    // The last byte padded with zero bits; returns the end of the bytes.
    std::uint8_t* Finish()
    {
        for (; count_ > 0; count_ -= 8, bits_ >>= 8) *out_++ = static_cast<std::uint8_t>(bits_);
        return out_;
    }

private:
    std::uint8_t* out_;
    std::uint64_t bits_ = 0;
    int count_ = 0;
};

}  // namespace

TLzwEncoder::TLzwEncoder() { lastExtension_.fill({NoIndex, 0}); }

void TLzwEncoder::Encode(const std::uint8_t* indices, std::size_t count, int minCodeSize, std::string& out)
{
    minCodeSize_ = minCodeSize;
    const std::size_t entries = std::size_t{MaxCode + 1} << minCodeSize;
    if (codes_.size() < entries) codes_.assign(entries, 0);
    // A code per index at the most, a clear per table filled and the first clear and end code.
    const std::size_t mostBytes = (2 * count + 4) * MaxCodeBits / 8 + 8;
    if (packed_.size() < mostBytes) packed_.resize(mostBytes);
    out.push_back(static_cast<char>(minCodeSize));
    PutBlocks(EncodeCodes(indices, count), out);
}

// A decoder adds each entry a code later than the encoder, so the width grows after the code
// that is written once the table has reached the present width's limit.
std::size_t TLzwEncoder::EncodeCodes(const std::uint8_t* indices, std::size_t count)
{
    const int clearCode = 1 << minCodeSize_;
    TBitWriter writer(packed_.data());
    int nextCode = clearCode + 2;
    int width = minCodeSize_ + 1;
    const auto put = [&](int code) {
        writer.Put(code, width);
        if (nextCode >= 1 << width && width < MaxCodeBits) ++width;
    };
    put(clearCode);
    if (count > 0) {
        std::uint16_t* const codes = codes_.data();
        int prefix = indices[0];
        for (std::size_t i = 1; i < count; ++i) {
            const std::uint8_t index = indices[i];
            TLastExtension& last = lastExtension_[static_cast<std::size_t>(prefix)];
            if (last.Index == index) {
                prefix = last.Code;
                continue;
            }
            const std::size_t entry = static_cast<std::size_t>(prefix) << minCodeSize_ | index;
            if (codes[entry] != 0) {
                last = {index, codes[entry]};
                prefix = last.Code;
                continue;
            }
            put(prefix);
            if (nextCode >= MaxCode) {
                put(clearCode);
                Reset(nextCode);
                nextCode = clearCode + 2;
                width = minCodeSize_ + 1;
            } else {
                codes[entry] = static_cast<std::uint16_t>(nextCode);
                last = {index, codes[entry]};
                taken_[takenCount_++] = static_cast<std::uint32_t>(entry);
                ++nextCode;
            }
            prefix = index;
        }
        put(prefix);
    }
    put(clearCode + 1);
    Reset(nextCode);
    return static_cast<std::size_t>(writer.Finish() - packed_.data());
}

// Empties the entries taken; only codes below the next one to be assigned can have been extended.
void TLzwEncoder::Reset(int nextCode)
{
    for (std::size_t i = 0; i < takenCount_; ++i) codes_[taken_[i]] = 0;
    takenCount_ = 0;
    std::fill(lastExtension_.begin(), lastExtension_.begin() + std::min(nextCode, MaxCode + 1),
              TLastExtension{NoIndex, 0});
}

void TLzwEncoder::PutBlocks(std::size_t bytes, std::string& out) const
{
    out.reserve(out.size() + bytes + bytes / MaxBlockBytes + 2);
    for (std::size_t at = 0; at < bytes; at += MaxBlockBytes) {
        const std::size_t size = std::min(MaxBlockBytes, bytes - at);
        out.push_back(static_cast<char>(size));
        out.append(reinterpret_cast<const char*>(packed_.data() + at), size);
    }
    out.push_back(0);
}

}  // namespace QuorventaTool
