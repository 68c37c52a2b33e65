/*
 * Keeps a picture as one block of 32-bit pixels, top row first, red in the low byte, and moves it
 * between streams, files and canvases. Loading reads the whole stream, picks a decoder by
 * signature and hands the decoded image to TakePixels, so a failed decode leaves the old picture
 * in place. Freshly allocated or decoded storage comes in through SwapInNewPixels, which also
 * settles the pixel budget. The optional clear_ flags run parallel to the pixels, so a size change
 * has to drop or replace them. Drawing clips first, then copies whole rows or tests pixel by
 * pixel.
 */
#include <algorithm>
#include <cstring>
#include <istream>
#include <sstream>
#include <streambuf>
#include <utility>

#include "BmpFormatInternal.hpp"
#include <quorventa/Graphics.hpp>
#include "GraphicsImageInternal.hpp"
#include "PngFormatInternal.hpp"

namespace Graphics {

using Sysutils::Quoted;

namespace {

bool IsPngName(const std::string& fileName) { return Sysutils::EndsWithText(fileName, ".png"); }

// Raises for a size no bitmap can have, before anything changes.
void RequireValidSize(int width, int height)
{
    if (width < 0 || height < 0)
        throw Sysutils::EInvalidGraphic("Invalid bitmap size " + Detail::SizeText(width, height));
    Detail::RequireBitmapLimits(width, height);
}

}  // namespace

namespace Detail {

// The canvas of a bitmap: it draws into the bitmap's pixels at their current size.
class TBitmapCanvas final : public TCanvas {
    QV_DECLARE_INTERNAL_CLASS();

public:
    explicit TBitmapCanvas(TBitmap& bitmap) : bitmap_(bitmap) {}
    TPixelBuffer Target() override { return bitmap_.Pixels(); }

private:
    TBitmap& bitmap_;
};

QV_DEFINE_CLASS(TBitmapCanvas, TCanvas, "Graphics", nullptr, nullptr)

}  // namespace Detail

QV_DEFINE_CLASS(TGraphic, Classes::TPersistent, "Graphics", nullptr, nullptr)

TGraphic::~TGraphic() = default;

void TGraphic::SetTransparent(bool transparent) { transparent_ = transparent; }

namespace {

// The bytes of a string as an input stream, without a copy.
class TBytesBuffer : public std::streambuf {
public:
    // The buffer only points into the string, which must outlive it and stay unchanged. Nothing
    // refills it, so the stream reports its end after the last byte, and seeking is not supported.
    explicit TBytesBuffer(std::string& bytes) { setg(bytes.data(), bytes.data(), bytes.data() + bytes.size()); }
};

}  // namespace

// Reads the whole file up to the size limit, then lets LoadFromStream work on those bytes. The
// declaration order matters: the stream uses the buffer and the buffer uses the string, and they
// are destroyed in reverse.
void TGraphic::LoadFromFile(const std::string& fileName)
{
    std::string bytes = Sysutils::ReadRegularFile(fileName, MaxPictureFileBytes, "picture file");
    TBytesBuffer buffer(bytes);
    std::istream file(&buffer);
    try {
        // Only EInvalidGraphic is caught and raised again with the file name in front, because the
        // decoders know nothing of files. Other exceptions pass through as they are.
        LoadFromStream(file);
    } catch (const Sysutils::EInvalidGraphic& error) {
        throw Sysutils::EInvalidGraphic(fileName + ": " + error.Message());
    }
}

void TGraphic::SaveToFile(const std::string& fileName) const
{
    // The picture is encoded in memory first, so an encoder that raises does so before
    // SaveFileAside is called.
    std::ostringstream bytes;
    if (IsPngName(fileName))
        SaveToPngStream(bytes);
    else
        SaveToStream(bytes);
    Sysutils::SaveFileAside(fileName, bytes.str());
}

QV_DEFINE_CLASS(TBitmap, TGraphic, "Graphics", nullptr, nullptr)

TBitmap::TBitmap() = default;
// The vector would free its memory by itself, but the bytes counted against the pixel budget have
// to be given back explicitly.
TBitmap::~TBitmap() { ReleasePixels(); }

void TBitmap::Assign(const Classes::TPersistent* source)
{
    const auto* bitmap = dynamic_cast<const TBitmap*>(source);
    if (!bitmap) {
        TGraphic::Assign(source);
        return;
    }
    if (bitmap == this) return;
    // The pixel copy is allocated before any member changes, so a failure here leaves this bitmap
    // as it was.
    std::vector<std::uint32_t> pixels = Detail::AllocatePixels(bitmap->width_, bitmap->height_, 0);
    std::copy(bitmap->pixels_.begin(), bitmap->pixels_.end(), pixels.begin());
    SwapInNewPixels(pixels);
    clear_ = bitmap->clear_;
    width_ = bitmap->width_;
    height_ = bitmap->height_;
    transparentMode_ = bitmap->transparentMode_;
    transparentColor_ = bitmap->transparentColor_;
    SetTransparent(bitmap->GetTransparent());
}

void TBitmap::SetWidth(int width) { Resize(width, height_); }
void TBitmap::SetHeight(int height) { Resize(width_, height); }
void TBitmap::SetSize(int width, int height) { Resize(width, height); }

void TBitmap::Resize(int width, int height)
{
    RequireValidSize(width, height);
    if (width == width_ && height == height_) return;
    // The new block starts out white, so whatever the old picture does not cover shows white.
    // Growing 4x3 to 6x2 keeps 4 columns and 2 rows; row 1 moves from index 4 to index 6, since
    // the row length changes.
    std::vector<std::uint32_t> pixels = Detail::AllocatePixels(width, height, clWhite);
    const int keptWidth = std::min(width, width_);
    // An empty vector may have a null data pointer, which memcpy must not get even for zero bytes.
    // A size such as 0x5 has rows but no pixels.
    const int keptHeight = pixels.empty() || pixels_.empty() ? 0 : std::min(height, height_);
    for (int y = 0; y < keptHeight; ++y)
        std::memcpy(pixels.data() + std::ptrdiff_t{y} * width, pixels_.data() + std::ptrdiff_t{y} * width_,
                    static_cast<std::size_t>(keptWidth) * sizeof(std::uint32_t));
    SwapInNewPixels(pixels);
    clear_.clear();
    width_ = width;
    height_ = height;
}

// Storage more than twice as large as needed is let go as well, so that a picture that shrank
// does not keep its old size's memory.
void TBitmap::SetSizeDiscardingPixels(int width, int height)
{
    RequireValidSize(width, height);
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // With a capacity of 1000 pixels, counts from 500 to 1000 reuse the storage, while 499 or 1001
    // replace it. The old block goes before the new one is allocated, so the two are not held
    // together. Callers must overwrite all pixels afterwards, as leftover values stay in reused
    // storage.
    if (count > pixels_.capacity() || count < pixels_.capacity() / 2) {
        ReleasePixels();
        // What a failed allocation leaves: an empty bitmap.
        width_ = height_ = 0;
        std::vector<std::uint32_t> pixels = Detail::AllocatePixels(width, height);
        SwapInNewPixels(pixels);
    } else {
        pixels_.resize(count);
    }
    clear_.clear();
    width_ = width;
    height_ = height;
}

void TBitmap::SetTransparentMode(TTransparentMode mode) { transparentMode_ = mode; }

TColor TBitmap::GetTransparentColor() const
{
    // A fixed colour is returned as set, clNone included. Otherwise the bottom left pixel decides:
    // in a 4x3 bitmap that is index 8. The empty test must come before it, as there is no such
    // pixel then.
    if (transparentMode_ == tmFixed) return transparentColor_;
    if (GetEmpty()) return clNone;
    return static_cast<TColor>(pixels_[std::size_t(height_ - 1) * std::size_t(width_)]);
}

void TBitmap::SetTransparentColor(TColor color)
{
    // The result is dropped on purpose: whatever ColorToRGB raises for a colour comes before a
    // field changes. clNone skips the call, as it means that no colour is transparent.
    if (color != clNone) ColorToRGB(color);
    transparentColor_ = color;
    transparentMode_ = tmFixed;
}

void TBitmap::SetAlphaBackground(TColor color)
{
    if (color != clNone) ColorToRGB(color);
    alphaBackground_ = color;
}

TCanvas* TBitmap::GetCanvas()
{
    // Made on first use and owned by the bitmap. It asks for Pixels() whenever it needs its
    // target, so it stays usable after the bitmap is resized.
    if (!canvas_) canvas_ = std::make_unique<Detail::TBitmapCanvas>(*this);
    return canvas_.get();
}

// The pointer holds only until the storage is replaced, so callers should fetch it again after a
// size change or a load.
TPixelBuffer TBitmap::Pixels() { return {pixels_.empty() ? nullptr : pixels_.data(), width_, height_, width_}; }

const std::uint32_t* TBitmap::ScanLine(int y) const
{
    // A bitmap of width 0 can still have a height, but its rows have no storage to point to.
    if (y < 0 || y >= height_ || width_ == 0)
        throw Sysutils::ERangeError("Scan line " + std::to_string(y) + " is outside the bitmap of " +
                                    Detail::SizeText(width_, height_));
    return pixels_.data() + std::ptrdiff_t{y} * width_;
}

// as_const selects the const overload, without which this would call itself. Casting const away is
// allowed because this object is not const.
std::uint32_t* TBitmap::ScanLine(int y) { return const_cast<std::uint32_t*>(std::as_const(*this).ScanLine(y)); }

// On return the caller's vector holds the old storage, which is freed when that vector goes. The
// old byte count must be given back under its old mark before both are overwritten with the new
// values.
void TBitmap::SwapInNewPixels(std::vector<std::uint32_t>& pixels)
{
    pixels_.swap(pixels);
    TPixelBudget::GiveBack(budgetMark_, budgetedBytes_);
    budgetedBytes_ = pixels_.size() * sizeof(std::uint32_t);
    budgetMark_ = TPixelBudget::InnermostMark();
}

// The budget count and mark travel with the storage they describe. Canvases stay where they are,
// since each refers to its own bitmap, and the transparency settings are not exchanged.
void TBitmap::SwapPixels(TBitmap& other) noexcept
{
    std::swap(width_, other.width_);
    std::swap(height_, other.height_);
    pixels_.swap(other.pixels_);
    clear_.swap(other.clear_);
    std::swap(budgetedBytes_, other.budgetedBytes_);
    std::swap(budgetMark_, other.budgetMark_);
}

// Assigning {} to the vector would keep its storage.
void TBitmap::ReleasePixels()
{
    std::vector<std::uint32_t> none;
    SwapInNewPixels(none);
}

void TBitmap::TakePixels(Detail::TRasterImage&& image)
{
    SwapInNewPixels(image.Pixels);
    clear_.swap(image.Clear);
    width_ = image.Width;
    height_ = image.Height;
}

std::optional<std::uint32_t> TBitmap::PngBackground() const
{
    if (alphaBackground_ == clNone) return std::nullopt;
    return ColorToRGB(alphaBackground_);
}

void TBitmap::LoadFromStream(std::istream& stream)
{
    const std::vector<std::uint8_t> bytes = Detail::ReadAll(stream);
    // No data at all gives an empty bitmap instead of an error, which matches the save methods:
    // they write nothing for an empty bitmap.
    if (bytes.empty())
        TakePixels({});
    else if (Png::HasSignature(bytes))
        TakePixels(Png::Decode(bytes, PngBackground()));
    else if (Bmp::HasSignature(bytes))
        TakePixels(Bmp::Decode(bytes));
    else
        throw Sysutils::EInvalidGraphic("Picture data of " + std::to_string(bytes.size()) +
                                        " bytes is neither BMP nor PNG");
}

void TBitmap::LoadFromPngStream(std::istream& stream)
{
    const std::vector<std::uint8_t> bytes = Detail::ReadAll(stream);
    TakePixels(bytes.empty() ? Detail::TRasterImage{} : Png::Decode(bytes, PngBackground()));
}

void TBitmap::SaveToStream(std::ostream& stream) const { SaveToBmpStream(stream, 32); }

void TBitmap::SaveToPngStream(std::ostream& stream) const
{
    if (!GetEmpty()) Detail::WriteAll(stream, Png::Encode(pixels_.data(), width_, height_));
}

void TBitmap::SaveToBmpStream(std::ostream& stream, int bitsPerPixel) const
{
    // Checked before the test for emptiness, so an unsupported depth raises for an empty bitmap
    // too.
    if (bitsPerPixel != 24 && bitsPerPixel != 32)
        throw Sysutils::EInvalidGraphic("A BMP of " + std::to_string(bitsPerPixel) +
                                        " bits per pixel cannot be written; 24 and 32 can");
    if (!GetEmpty()) Detail::WriteAll(stream, Bmp::Encode(pixels_.data(), width_, height_, bitsPerPixel));
}

void TBitmap::Draw(TCanvas& canvas, int x, int y) const
{
    const TPixelBuffer target = canvas.Target();
    // The far edges are added in 64 bits, as x plus the width can exceed an int.
    const TRect area =
        Detail::ClipToBounds(x, y, std::int64_t{x} + width_, std::int64_t{y} + height_, target.Width, target.Height);
    if (area.IsEmpty()) return;
    if (target.Bits == pixels_.data()) {
        // Drawn onto itself: read from a copy, so that no pixel is read after it was drawn over.
        TBitmap copy;
        // The copy has storage of its own, so the nested call does not enter this branch again.
        // Assign also carries over the transparency settings and clear flags, so the result looks
        // the same.
        copy.Assign(this);
        copy.Draw(canvas, x, y);
        return;
    }
    // Columns cut off on the left are skipped in the source too: with x = -3 the area starts at 0
    // and sourceX is 3.
    const int sourceX = static_cast<int>(area.Left - std::int64_t{x});
    const int sourceY = static_cast<int>(area.Top - std::int64_t{y});
    const TColor transparentColor = GetTransparent() ? GetTransparentColor() : clNone;
    if (!GetTransparent() || (transparentColor == clNone && clear_.empty())) {
        Detail::CopyRows(target, area, pixels_.data(), width_, sourceX, sourceY);
        return;
    }
    // No pixel is 0xFFFFFFFF, so without a colour every pixel drawn is one that is not clear.
    const std::uint32_t key = transparentColor == clNone ? 0xFFFFFFFFu : ColorToRGB(transparentColor);
    for (int row = 0; row < area.Height(); ++row) {
        // Kept as an index rather than only a pointer, because the same position is looked up in
        // clear_.
        const std::ptrdiff_t first = std::ptrdiff_t{sourceY + row} * width_ + sourceX;
        const std::uint32_t* source = pixels_.data() + first;
        std::uint32_t* dest = target.Row(area.Top + row) + area.Left;
        for (int i = 0; i < area.Width(); ++i)
            if (source[i] != key && (clear_.empty() || !clear_[static_cast<std::size_t>(first + i)]))
                dest[i] = source[i];
    }
}

}  // namespace Graphics
