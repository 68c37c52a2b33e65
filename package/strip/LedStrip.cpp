#include "LedStripInternal.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

#include "RowWriterBodiesInternal.hpp"

namespace Ledscroller::Strip {

namespace {

// Runs are kept for the first band of cells only while they stay this small.
constexpr TPixels MaxRunPixels = TPixels{1} << 16;

using Bodies::CopyFewPixels;

// The pattern of period pixels over and over along a run.
void BuildRun(const std::uint32_t* pattern, int period, std::uint32_t* run)
{
    for (int at = 0; at < RunLength(period); at += period) CopyFewPixels(run + at, pattern, period);
}

// The picture's pixels over the strip's, where drawn holds all ones.
template <bool Transparent>
void DrawPixels(std::uint32_t* __restrict to, const std::uint32_t* __restrict from,
                const std::uint32_t* __restrict drawn, int count)
{
    if constexpr (Transparent) {
        for (int x = 0; x < count; ++x) to[x] = (from[x] & drawn[x]) | (to[x] & ~drawn[x]);
    } else {
        CopyFewPixels(to, from, count);
    }
}

}  // namespace

TUnlitGrid::TUnlitGrid(Graphics::TBitmap& strip, Graphics::TBitmap& column, Graphics::TBitmap& unlit,
                       Graphics::TColor color, int cellWidth, int cellHeight)
    : strip_(strip.Pixels()), cellHeight_(cellHeight)
{
    if (!strip_.Bits) return;
    // Pixels of the column past the strip's right edge would never show.
    column.SetSizeDiscardingPixels(std::min(cellWidth, strip_.Width), strip_.Height);
    Graphics::TCanvas* canvas = column.GetCanvas();
    canvas->GetBrush()->SetColor(color);
    canvas->FillRect(Classes::Rect(0, 0, column.GetWidth(), column.GetHeight()));
    const int cells = strip_.Height / cellHeight_;
    column_ = column.Pixels();
    if (unlit.GetHeight() > cellHeight_) {
        // Each picture reaches into the cells below, where the next one is drawn over it.
        for (int i = 0; i < cells; ++i) canvas->Draw(0, i * cellHeight_, &unlit);
    } else if (cells > 0) {
        canvas->Draw(0, 0, &unlit);
        for (int y = cellHeight_; y < cells * cellHeight_; ++y)
            CopyFewPixels(column_.Row(y), column_.Row(y - cellHeight_), column_.Width);
        sharedRows_ = cells * cellHeight_;
    }
    runLength_ = RunLength(column_.Width);
    const bool repeats = TPixels{2} * cellHeight_ <= strip_.Height;
    const int keptBands = repeats && TPixels{cellHeight_} * runLength_ <= MaxRunPixels ? cellHeight_ : 0;
    runs_ = TBandBuffers(keptBands, static_cast<std::size_t>(runLength_));
}

void TUnlitGrid::BuildRowsAbove(TPixels bottom)
{
    if (!strip_.Bits) return;
    const int end = static_cast<int>(std::min<TPixels>(bottom, strip_.Height));
    for (; built_ < end; ++built_) writers_->WriteRun(RunOf(built_), runLength_, strip_.Row(built_), strip_.Width);
}

bool TUnlitGrid::SharesBand(int y) const
{
    const int band = y % cellHeight_;
    return y < sharedRows_ || y == band ||
           std::memcmp(column_.Row(y), column_.Row(band),
                       sizeof(std::uint32_t) * static_cast<std::size_t>(column_.Width)) == 0;
}

const std::uint32_t* TUnlitGrid::RunOf(int y)
{
    return runs_.Of(
        y, y % cellHeight_, [&] { return SharesBand(y); },
        [&](std::uint32_t* run, int row) { BuildRun(column_.Row(row), column_.Width, run); });
}

void TLitRow::AddInk(const std::uint64_t* bits, TPixels width)
{
    int* to = columns_.data() + count_;
    for (TPixels word = 0; word << 6 < width; ++word)
        for (std::uint64_t ink = bits[word]; ink != 0; ink &= ink - 1)
            *to++ = static_cast<int>(word << 6) + std::countr_zero(ink);
    count_ = static_cast<std::size_t>(to - columns_.data());
}

TLitLeds::TLitLeds(TUnlitGrid& grid, Graphics::TBitmap& strip, Graphics::TBitmap& lit, int cellWidth, int cellHeight,
                   TPixels start)
    : grid_(grid),
      strip_(strip.Pixels()),
      picture_(lit.Pixels()),
      cellWidth_(cellWidth),
      cellHeight_(cellHeight),
      start_(start)
{
    if (!picture_.Bits) return;
    if (lit.GetTransparent()) FindDrawnPixels(lit);
    const bool fits = picture_.Width <= cellWidth_ && picture_.Height <= cellHeight_;
    const bool onGrid = start_ >= 0 && start_ % cellWidth_ == 0 && grid_.ColumnWidth() == cellWidth_;
    if (transparent_ || !fits || !onGrid || !strip_.Bits) return;
    drawsByMask_ = true;
    groups_ = TBandBuffers(picture_.Height, GroupsPixels(cellWidth_));
}

// Which pixels the canvas draws, whatever its reasons: a pixel drawn over two backgrounds that
// differ everywhere comes out the same on both.
void TLitLeds::FindDrawnPixels(Graphics::TBitmap& lit)
{
    const auto drawnOver = [&](std::uint32_t background) {
        auto target = std::make_unique<Graphics::TBitmap>();
        target->SetSize(picture_.Width, picture_.Height);
        const Graphics::TPixelBuffer pixels = target->Pixels();
        std::fill(pixels.Bits, pixels.Bits + static_cast<std::ptrdiff_t>(pixels.Width) * pixels.Height, background);
        target->GetCanvas()->Draw(0, 0, &lit);
        return target;
    };
    const auto overBlack = drawnOver(0);
    const auto overWhite = drawnOver(~std::uint32_t{0});
    const std::uint32_t* const black = overBlack->Pixels().Bits;
    const std::uint32_t* const white = overWhite->Pixels().Bits;
    drawn_.resize(static_cast<std::size_t>(picture_.Width) * picture_.Height);
    for (std::size_t i = 0; i < drawn_.size(); ++i) drawn_[i] = black[i] == white[i] ? ~std::uint32_t{0} : 0;
    transparent_ = std::find(drawn_.begin(), drawn_.end(), 0u) != drawn_.end();
}

void TLitLeds::Draw(TPixels column, int row)
{
    const int columns[] = {static_cast<int>(column)};
    DrawRow(columns, columns + 1, row);
}

// Picture row by picture row, each across the LEDs of the row.
void TLitLeds::DrawRow(const int* first, const int* last, int row)
{
    const TPixels top = TPixels{row} * cellHeight_;
    if (first == last || top >= strip_.Height || !picture_.Bits) return;
    const int height = static_cast<int>(std::min<TPixels>(picture_.Height, strip_.Height - top));
    grid_.BuildRowsAbove(top + height);
    for (int y = 0; y < height; ++y) {
        std::uint32_t* const target = strip_.Row(static_cast<int>(top) + y);
        if (transparent_)
            DrawPictureRow<true>(first, last, y, target);
        else
            DrawPictureRow<false>(first, last, y, target);
    }
}

// Members are read into locals once: the pixels written might otherwise alias them.
template <bool Transparent>
void TLitLeds::DrawPictureRow(const int* first, const int* last, int y, std::uint32_t* target) const
{
    const std::uint32_t* const from = picture_.Row(y);
    const TPixels stripWidth = strip_.Width;
    const int pictureWidth = picture_.Width;
    const TPixels start = start_;
    const int cellWidth = cellWidth_;
    const std::uint32_t* const drawn =
        Transparent ? drawn_.data() + static_cast<std::ptrdiff_t>(y) * pictureWidth : nullptr;
    for (const int* column = first; column != last; ++column) {
        const TPixels left = start + TPixels{*column} * cellWidth;
        // An LED that starts beyond the strip is cut away whole, as are those right of it.
        if (left >= stripWidth) return;
        const int width = static_cast<int>(std::min<TPixels>(pictureWidth, stripWidth - left));
        DrawPixels<Transparent>(target + left, from, drawn, width);
    }
}

TLitMask::TLitMask(TPixels firstColumn, TPixels columns, TPixels stripColumns)
    : first_(firstColumn), lit_(static_cast<std::size_t>((std::max(firstColumn + columns, stripColumns) + 63) / 64 + 1))
{
}

// The glyphs' words land shift bits up; the words they reach are cleared first, and hold no
// lit column outside the glyphs.
void TLitMask::SetInk(const std::uint64_t* bits, TPixels width)
{
    std::uint64_t* const to = lit_.data() + (first_ >> 6);
    const int shift = static_cast<int>(first_ & 63);
    const TPixels words = (width + 63) / 64;
    std::fill(to, to + (shift + width + 63) / 64, 0);
    for (TPixels k = 0; k < words; ++k) {
        to[k] |= bits[k] << shift;
        if (shift != 0) to[k + 1] |= bits[k] >> (64 - shift);
    }
}

TLitMask TLitLeds::Mask(TPixels glyphColumns) const
{
    return {start_ / cellWidth_, glyphColumns, (TPixels{strip_.Width} + cellWidth_ - 1) / cellWidth_};
}

// The rows of the picture, each written whole; the rows below it are the grid's.
void TLitLeds::DrawRow(const TLitMask& lit, int row)
{
    const TPixels top = TPixels{row} * cellHeight_;
    if (top >= strip_.Height) return;
    grid_.BuildRowsAbove(top);
    const int bottom = static_cast<int>(std::min<TPixels>(top + picture_.Height, strip_.Height));
    for (int y = static_cast<int>(top); y < bottom; ++y) {
        DrawMaskedRow(lit.Data(), y);
        grid_.TakeRow(y);
    }
}

void TLitLeds::DrawMaskedRow(const std::uint64_t* lit, int y)
{
    writers_->WriteMaskedRow(strip_.Row(y), strip_.Width, lit, GroupsOf(y), cellWidth_);
}

const std::uint32_t* TLitLeds::GroupsOf(int y)
{
    return groups_.Of(
        y, y % cellHeight_, [&] { return grid_.SharesBand(y); },
        [&](std::uint32_t* groups, int row) { BuildGroups(groups, row); });
}

// Way w lights cell j of the group where w has bit j: the picture's row over the grid's. Pixel
// by pixel of a group, that pixel of every way, lit or not by the way's bit for its cell.
void TLitLeds::BuildGroups(std::uint32_t* groups, int y) const
{
    const std::uint32_t* const unlit = grid_.PatternOf(y);
    const std::uint32_t* const picture = picture_.Row(y % cellHeight_);
    const int group = CellsPerGroup(cellWidth_);
    const int ways = 1 << group;
    const int groupPixels = group * cellWidth_;
    for (int pixel = 0, cell = 0, at = 0; pixel < groupPixels; ++pixel) {
        const std::uint32_t off = unlit[at];
        const std::uint32_t on = at < picture_.Width ? picture[at] : off;
        for (int way = 0; way < ways; ++way) groups[way * groupPixels + pixel] = (way >> cell & 1) != 0 ? on : off;
        if (++at == cellWidth_) {
            at = 0;
            ++cell;
        }
    }
}

}  // namespace Ledscroller::Strip
