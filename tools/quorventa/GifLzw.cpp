#include "GifLzw.hpp"

namespace QuorventaTool {

namespace {

constexpr int MaxCode = 4095;
constexpr int MaxCodeBits = 12;
// A power of two, about twice the codes a table can hold.
constexpr std::size_t TableSlots = 8192;
constexpr std::size_t MaxBlockBytes = 255;

std::size_t Slot(std::uint32_t key) { return (key * 2654435761u) >> 19 & (TableSlots - 1); }

}  // namespace

TLzwEncoder::TLzwEncoder() : entries_(TableSlots) {}

void TLzwEncoder::Encode(const std::uint8_t* indices, std::size_t count, int minCodeSize, std::string& out)
{
    out_ = &out;
    minCodeSize_ = minCodeSize;
    clearCode_ = 1 << minCodeSize;
    bits_ = 0;
    bitCount_ = 0;
    out.push_back(static_cast<char>(minCodeSize));
    blockStart_ = out.size();
    out.push_back(0);
    Reset();
    Put(clearCode_);
    if (count > 0) {
        int prefix = indices[0];
        for (std::size_t i = 1; i < count; ++i) {
            // Keys are offset by one, so that 0 stays free for an empty slot.
            const std::uint32_t key = (static_cast<std::uint32_t>(prefix) << 8 | indices[i]) + 1;
            const int found = Find(key);
            if (found >= 0) {
                prefix = found;
                continue;
            }
            Put(prefix);
            prefix = indices[i];
            if (nextCode_ >= MaxCode) {
                Put(clearCode_);
                Reset();
            } else {
                Insert(key, nextCode_++);
            }
        }
        Put(prefix);
    }
    Put(clearCode_ + 1);
    if (bitCount_ > 0) PutByte(static_cast<std::uint8_t>(bits_));
    EndBlocks();
}

void TLzwEncoder::Reset()
{
    nextCode_ = clearCode_ + 2;
    codeBits_ = minCodeSize_ + 1;
    if (++table_ == 0) {
        entries_.assign(TableSlots, TEntry{});
        table_ = 1;
    }
}

int TLzwEncoder::Find(std::uint32_t key) const
{
    for (std::size_t slot = Slot(key);; slot = (slot + 1) & (TableSlots - 1)) {
        const TEntry& entry = entries_[slot];
        if (entry.Table != table_) return -1;
        if (entry.Key == key) return entry.Code;
    }
}

void TLzwEncoder::Insert(std::uint32_t key, int code)
{
    std::size_t slot = Slot(key);
    while (entries_[slot].Table == table_) slot = (slot + 1) & (TableSlots - 1);
    entries_[slot] = {key, static_cast<std::uint16_t>(code), table_};
}

// A decoder adds each entry a code later than the encoder, so the width grows after the code
// that is written once the table has reached the present width's limit.
void TLzwEncoder::Put(int code)
{
    bits_ |= static_cast<std::uint32_t>(code) << bitCount_;
    bitCount_ += codeBits_;
    while (bitCount_ >= 8) {
        PutByte(static_cast<std::uint8_t>(bits_));
        bits_ >>= 8;
        bitCount_ -= 8;
    }
    if (nextCode_ >= 1 << codeBits_ && codeBits_ < MaxCodeBits && code <= MaxCode) ++codeBits_;
}

void TLzwEncoder::PutByte(std::uint8_t byte)
{
    std::string& out = *out_;
    if (out.size() - blockStart_ - 1 == MaxBlockBytes) {
        out[blockStart_] = static_cast<char>(MaxBlockBytes);
        blockStart_ = out.size();
        out.push_back(0);
    }
    out.push_back(static_cast<char>(byte));
}

void TLzwEncoder::EndBlocks()
{
    std::string& out = *out_;
    const std::size_t length = out.size() - blockStart_ - 1;
    if (length == 0) {
        out.back() = 0;
        return;
    }
    out[blockStart_] = static_cast<char>(length);
    out.push_back(0);
}

}  // namespace QuorventaTool
