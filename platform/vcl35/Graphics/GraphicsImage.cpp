/*
 * Hands out pixel memory under two limits, a fixed largest bitmap and the byte budgets open on the
 * calling thread, and holds the helpers that clip, copy, read and write picture data. An
 * allocation passes the size limits first, is then charged to the thread's budgets, and only then
 * takes memory. The budgets form a linked list from the innermost outwards, so a charge must fit
 * every one of them. Each carries a rising mark by which memory given back later finds the budgets
 * that were open when it was taken.
 */
#include "GraphicsImageInternal.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <istream>
#include <iterator>
#include <new>
#include <ostream>

namespace Graphics::Detail {

std::string SizeText(std::int64_t width, std::int64_t height)
{
    return std::to_string(width) + " x " + std::to_string(height);
}

namespace {

// reason follows the size, as " (the largest has ...)", or nothing.
Sysutils::EOutOfResources NoRoomFor(int width, int height, const std::string& reason)
{
    return Sysutils::EOutOfResources("Not enough resources for a bitmap of " + SizeText(width, height) + " pixels" +
                                     reason);
}

// Filled with fill, or without one with zero, which the library fills as fast as memset.
template <class... Fill>
std::vector<std::uint32_t> Allocate(int width, int height, Fill... fill)
{
    // The limits come before the charge, so a size that is too large is refused without touching a
    // budget. Without a fill argument the vector's constructor sets the pixels to zero.
    RequireBitmapLimits(width, height);
    TPixelBudget::Charge(width, height);
    try {
        return std::vector<std::uint32_t>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill...);
    } catch (const std::bad_alloc&) {
        throw NoRoomFor(width, height, "");
    }
}

}  // namespace

void RequireBitmapLimits(int width, int height)
{
    if (!FitsBitmapLimits(width, height))
        throw NoRoomFor(width, height, " (the largest has " + BitmapLimitsText() + ")");
}

std::vector<std::uint32_t> AllocatePixels(int width, int height, std::uint32_t fill)
{
    return Allocate(width, height, fill);
}

std::vector<std::uint32_t> AllocatePixels(int width, int height) { return Allocate(width, height); }

}  // namespace Graphics::Detail

namespace Graphics {

namespace {

// Head of the calling thread's list of open budgets, null when none is open. Budgets on other
// threads are not seen from here.
thread_local TPixelBudget* innermostBudget = nullptr;
std::atomic<std::uint64_t> lastBudgetMark{0};

}  // namespace

bool FitsBitmapLimits(std::int64_t width, std::int64_t height)
{
    // The sides are tested before the area, so the product is worked out only when neither side
    // passes MaxBitmapSide.
    return width <= MaxBitmapSide && height <= MaxBitmapSide && width * height <= MaxBitmapPixels;
}

std::string BitmapLimitsText()
{
    return std::to_string(MaxBitmapSide) + " pixels a side, " + std::to_string(MaxBitmapBytes >> 20) + " MiB in all";
}

// Marks start at 1, which leaves 0 for "no budget open". The counter is atomic because budgets on
// several threads draw from it.
TPixelBudget::TPixelBudget(std::uint64_t bytes) : mark_(++lastBudgetMark), total_(bytes), outer_(innermostBudget)
{
    innermostBudget = this;
}

// Restores the budget that was innermost at construction, so budgets must end in reverse order of
// their start, on the thread that opened them.
TPixelBudget::~TPixelBudget() { innermostBudget = outer_; }

void TPixelBudget::Charge(std::int64_t width, std::int64_t height)
{
    const auto bytes = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * sizeof(std::uint32_t);
    // All budgets are checked before one is charged, so a refusal leaves every count as it was.
    // Testing taken_ against total_ first keeps the unsigned subtraction from wrapping. With 100
    // bytes in total and 60 taken, a request for 50 exceeds the 40 left and raises.
    for (const TPixelBudget* budget = innermostBudget; budget; budget = budget->outer_)
        if (budget->taken_ > budget->total_ || bytes > budget->total_ - budget->taken_)
            throw Sysutils::EPixelBudgetExceeded("A bitmap of " + Detail::SizeText(width, height) +
                                                 " pixels would pass the " + std::to_string(budget->total_) +
                                                 " bytes of pictures allowed here (" + std::to_string(budget->taken_) +
                                                 " are taken)");
    for (TPixelBudget* budget = innermostBudget; budget; budget = budget->outer_) budget->taken_ += bytes;
}

std::uint64_t TPixelBudget::InnermostMark() { return innermostBudget ? innermostBudget->mark_ : 0; }

void TPixelBudget::GiveBack(std::uint64_t mark, std::uint64_t bytes)
{
    // A budget opened after the memory was taken has a higher mark and never counted it, so it is
    // passed over. With budgets 1 and 2 open, giving back under mark 1 lowers budget 1 alone. The
    // min stops a count at zero instead of letting it wrap.
    for (TPixelBudget* budget = innermostBudget; budget; budget = budget->outer_)
        if (budget->mark_ <= mark) budget->taken_ -= std::min(bytes, budget->taken_);
}

}  // namespace Graphics

namespace Graphics::Detail {

TRect ClipToBounds(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom, int width, int height)
{
    // With a width of 10, a left of -5 and a right of 20 become 0 and 10. Once clipped, the edges
    // of a rectangle that is not empty lie within the int bounds, so the narrowing casts lose
    // nothing.
    left = std::max<std::int64_t>(left, 0);
    top = std::max<std::int64_t>(top, 0);
    right = std::min<std::int64_t>(right, width);
    bottom = std::min<std::int64_t>(bottom, height);
    if (right <= left || bottom <= top) return {};
    return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom)};
}

void CopyRows(const TPixelBuffer& dest, const TRect& destArea, const std::uint32_t* sourceBits, int sourceStride,
              int sourceX, int sourceY)
{
    const std::size_t rowBytes = static_cast<std::size_t>(destArea.Width()) * sizeof(std::uint32_t);
    // Strides count pixels, not bytes. memmove copes with overlap inside a row, as when a block
    // moves sideways, while the order of the rows copes with overlap between them. Moving rows 2
    // and 3 down by one copies 3 to 4 before 2 to 3.
    const auto copyRow = [&](int row) {
        std::memmove(dest.Row(destArea.Top + row) + destArea.Left,
                     sourceBits + static_cast<std::ptrdiff_t>(sourceY + row) * sourceStride + sourceX, rowBytes);
    };
    // Moving a block down within one buffer must read each row before it is overwritten.
    if (dest.Bits == sourceBits && destArea.Top > sourceY)
        for (int row = destArea.Height() - 1; row >= 0; --row) copyRow(row);
    else
        for (int row = 0; row < destArea.Height(); ++row) copyRow(row);
}

std::vector<std::uint8_t> ReadAll(std::istream& stream)
{
    // Stream buffer iterators take the bytes from the current position to the end without skipping
    // white space. An empty stream gives an empty vector.
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

void WriteAll(std::ostream& stream, std::span<const std::uint8_t> bytes)
{
    stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A stream that had already failed before the call ends up here too, since write then puts
    // nothing out.
    if (!stream)
        throw Sysutils::EWriteError("Picture data of " + std::to_string(bytes.size()) + " bytes could not be written");
}

}  // namespace Graphics::Detail
