#include "GifLzw.hpp"

#include <algorithm>

namespace QuorventaTool {

namespace {

constexpr int MaxCodeBits = 12;
constexpr std::size_t MaxBlockBytes = 255;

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

// One image's encoding under way, an index at a time, in the encoder's tables.
class TLzwEncoder::TRun {
public:
    TRun(TLzwEncoder& encoder, const TLzwImage& image)
        : image_(image),
          next_(image.Indices),
          end_(image.Indices + image.Count),
          codes_(Prepared(encoder, image)),
          taken_(encoder.taken_.data()),
          writer_(encoder.packed_.data()),
          packed_(encoder.packed_.data()),
          clearCode_(1 << image.MinCodeSize),
          nextCode_(clearCode_ + 2),
          width_(image.MinCodeSize + 1)
    {
        image.Out->push_back(static_cast<char>(image.MinCodeSize));
        Put(clearCode_);
        if (next_ != end_) prefix_ = *next_++;
    }

    std::size_t Left() const { return static_cast<std::size_t>(end_ - next_); }

    // Takes the next index, which there must be.
    void Advance()
    {
        const std::uint8_t index = *next_++;
        const std::size_t entry = static_cast<std::size_t>(prefix_) << image_.MinCodeSize | index;
        if (codes_[entry] != 0) {
            prefix_ = codes_[entry];
            return;
        }
        Miss(entry, index);
    }

    void Run()
    {
        while (next_ != end_) Advance();
    }

    // The last string and the end code, and the table emptied for the next image.
    void Finish()
    {
        if (image_.Count > 0) Put(prefix_);
        Put(clearCode_ + 1);
        Clear();
        PutBlocks(static_cast<std::size_t>(writer_.Finish() - packed_));
    }

private:
    static std::uint16_t* Prepared(TLzwEncoder& encoder, const TLzwImage& image)
    {
        const std::size_t entries = std::size_t{MaxCode + 1} << image.MinCodeSize;
        if (encoder.codes_.size() < entries) encoder.codes_.assign(entries, 0);
        // A code per index at the most, a clear per table filled, and the first clear and the end.
        const std::size_t mostBytes = (2 * image.Count + 4) * MaxCodeBits / 8 + 8;
        if (encoder.packed_.size() < mostBytes) encoder.packed_.resize(mostBytes);
        return encoder.codes_.data();
    }

    // The table has no prefix followed by index: the prefix is written, the string added, and
    // index starts the next one.
    void Miss(std::size_t entry, std::uint8_t index)
    {
        Put(prefix_);
        if (nextCode_ >= MaxCode) {
            Put(clearCode_);
            Clear();
            nextCode_ = clearCode_ + 2;
            width_ = image_.MinCodeSize + 1;
        } else {
            codes_[entry] = static_cast<std::uint16_t>(nextCode_++);
            taken_[takenCount_++] = static_cast<std::uint32_t>(entry);
        }
        prefix_ = index;
    }

    // A decoder adds each entry a code later than the encoder, so the width grows after the code
    // that is written once the table has reached the present width's limit.
    void Put(int code)
    {
        writer_.Put(code, width_);
        if (nextCode_ >= 1 << width_ && width_ < MaxCodeBits) ++width_;
    }

    void Clear()
    {
        for (std::size_t i = 0; i < takenCount_; ++i) codes_[taken_[i]] = 0;
        takenCount_ = 0;
    }

    void PutBlocks(std::size_t bytes) const
    {
        std::string& out = *image_.Out;
        out.reserve(out.size() + bytes + bytes / MaxBlockBytes + 2);
        for (std::size_t at = 0; at < bytes; at += MaxBlockBytes) {
            const std::size_t size = std::min(MaxBlockBytes, bytes - at);
            out.push_back(static_cast<char>(size));
            out.append(reinterpret_cast<const char*>(packed_ + at), size);
        }
        out.push_back(0);
    }

    const TLzwImage image_;
    const std::uint8_t* next_;
    const std::uint8_t* const end_;
    std::uint16_t* const codes_;
    std::uint32_t* const taken_;
    std::size_t takenCount_ = 0;
    TBitWriter writer_;
    const std::uint8_t* const packed_;
    const int clearCode_;
    int nextCode_;
    int width_;
    int prefix_ = 0;
};

void TLzwEncoder::Encode(const TLzwImage& image)
{
    TRun run(*this, image);
    run.Run();
    run.Finish();
}

void TLzwEncoder::EncodeTogether(TLzwEncoder& first, const TLzwImage& firstImage, TLzwEncoder& second,
                                 const TLzwImage& secondImage)
{
    TRun one(first, firstImage);
    TRun other(second, secondImage);
    for (std::size_t both = std::min(one.Left(), other.Left()); both > 0; --both) {
        one.Advance();
        other.Advance();
    }
    one.Run();
    other.Run();
    one.Finish();
    other.Finish();
}

}  // namespace QuorventaTool
