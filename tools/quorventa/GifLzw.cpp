#include "GifLzw.hpp"

#include <algorithm>

namespace QuorventaTool {

namespace {

constexpr int MaxCodeBits = 12;
constexpr int CodeFieldBits = 12;
constexpr std::uint32_t Empty = ~std::uint32_t{0};

}  // namespace

TLzwEncoder::TLzwEncoder() { slots_.fill(Empty); }

void TLzwEncoder::Encode(const std::uint8_t* indices, std::size_t count, int minCodeSize, std::string& out)
{
    out_ = &out;
    minCodeSize_ = minCodeSize;
    clearCode_ = 1 << minCodeSize;
    bits_ = 0;
    bitCount_ = 0;
    blockSize_ = 0;
    out.push_back(static_cast<char>(minCodeSize));
    Reset();
    Put(clearCode_);
    if (count > 0) {
        int prefix = indices[0];
        for (std::size_t i = 1; i < count; ++i) {
            // Runs of one colour extend a prefix as it was extended last, which is tried first.
            const TLastExtension& last = lastExtension_[static_cast<std::size_t>(prefix)];
            prefix = last.Index == indices[i] && last.Code != 0 ? last.Code : Extend(prefix, indices[i]);
        }
        Put(prefix);
    }
    Put(clearCode_ + 1);
    if (bitCount_ > 0) PutByte(static_cast<std::uint8_t>(bits_));
    FlushBlock();
    out.push_back(0);
}

// The code of prefix followed by index, or, where the table has no such string, prefix written
// and index the start of the next one.
int TLzwEncoder::Extend(int prefix, std::uint8_t index)
{
    TLastExtension& last = lastExtension_[static_cast<std::size_t>(prefix)];
    const std::uint32_t key = static_cast<std::uint32_t>(prefix) << 8 | index;
    std::size_t slot = (key * 2654435761u) >> 19 & (TableSlots - 1);
    for (; slots_[slot] != Empty; slot = (slot + 1) & (TableSlots - 1))
        if (slots_[slot] >> CodeFieldBits == key) {
            last = {index, static_cast<std::uint16_t>(slots_[slot] & ((1u << CodeFieldBits) - 1))};
            return last.Code;
        }
    Put(prefix);
    if (nextCode_ >= MaxCode) {
        Put(clearCode_);
        Reset();
    } else {
        last = {index, static_cast<std::uint16_t>(nextCode_)};
        slots_[slot] = key << CodeFieldBits | static_cast<std::uint32_t>(nextCode_++);
        taken_.push_back(static_cast<std::uint16_t>(slot));
    }
    return index;
}

// Only codes below the next one to be assigned can have been extended.
void TLzwEncoder::Reset()
{
    for (const std::uint16_t slot : taken_) slots_[slot] = Empty;
    taken_.clear();
    std::fill(lastExtension_.begin(), lastExtension_.begin() + std::min(nextCode_, MaxCode + 1), TLastExtension{0, 0});
    nextCode_ = clearCode_ + 2;
    codeBits_ = minCodeSize_ + 1;
}

// A decoder adds each entry a code later than the encoder, so the width grows after the code
// that is written once the table has reached the present width's limit.
void TLzwEncoder::Put(int code)
{
    bits_ |= static_cast<std::uint32_t>(code) << bitCount_;
    bitCount_ += codeBits_;
    for (; bitCount_ >= 8; bitCount_ -= 8, bits_ >>= 8) PutByte(static_cast<std::uint8_t>(bits_));
    if (nextCode_ >= 1 << codeBits_ && codeBits_ < MaxCodeBits) ++codeBits_;
}

void TLzwEncoder::PutByte(std::uint8_t byte)
{
    block_[blockSize_++] = byte;
    if (blockSize_ == MaxBlockBytes) FlushBlock();
}

void TLzwEncoder::FlushBlock()
{
    if (blockSize_ == 0) return;
    out_->push_back(static_cast<char>(blockSize_));
    out_->append(reinterpret_cast<const char*>(block_.data()), blockSize_);
    blockSize_ = 0;
}

}  // namespace QuorventaTool
