#include "LedStrip.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <numeric>
#include <utility>

#include <quorventa/Platform.hpp>

// The processors whose vector masks the masked rows can use, chosen while running.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define QV_BLENDS_BY_VECTOR_MASK 1
#include <immintrin.h>
#endif

namespace Ledscroller::Strip {

namespace {

// Pixels written at once along a row of the grid: 64 bytes, which the compiler moves inline.
constexpr int Chunk = 16;
// Runs are kept for the first band of cells only while they stay this small.
constexpr TPixels MaxRunPixels = TPixels{1} << 16;

void CopyPixels(std::uint32_t* to, const std::uint32_t* from, int count)
{
    std::memcpy(to, from, static_cast<std::size_t>(count) * sizeof(std::uint32_t));
}

// Pixels of the shortest run of a pattern of period pixels that is whole chunks.
int RunLength(int period) { return std::lcm(period, Chunk); }

// The chunk of Size pixels that count holds as a bit, copied by a size the compiler knows.
template <int Size>
void CopyChunkOf(std::uint32_t*& to, const std::uint32_t*& from, int count)
{
    if ((count & Size) == 0) return;
    std::memcpy(to, from, Size * sizeof(std::uint32_t));
    to += Size;
    from += Size;
}

// An LED's row is a few pixels: copied by chunks the size of count's bits rather than by a call
// of the C library's memcpy for each (a loop of chunks would be turned into that call).
void CopyFewPixels(std::uint32_t* to, const std::uint32_t* from, int count)
{
    if (count >= 32) {
        CopyPixels(to, from, count);
        return;
    }
    CopyChunkOf<16>(to, from, count);
    CopyChunkOf<8>(to, from, count);
    CopyChunkOf<4>(to, from, count);
    CopyChunkOf<2>(to, from, count);
    CopyChunkOf<1>(to, from, count);
}

// The pattern of period pixels over and over along a run.
void BuildRun(const std::uint32_t* pattern, int period, std::uint32_t* run)
{
    for (int at = 0; at < RunLength(period); at += period) CopyPixels(run + at, pattern, period);
}

// A run of Chunks chunks copied into the function's own locals, which the compiler can keep in
// registers: stores from registers go nearly twice as fast as the same stores each after a load.
template <int Chunks>
[[gnu::always_inline]] inline void WriteRunHeld(const std::uint32_t* run, std::uint32_t* row, int width)
{
    constexpr int length = Chunks * Chunk;
    std::uint32_t held[length];
    std::memcpy(held, run, sizeof(held));
    int x = 0;
    for (; x + length <= width; x += length) std::memcpy(row + x, held, sizeof(held));
    // The rest from the run itself, so that the locals' address is never taken.
    CopyFewPixels(row + x, run, width - x);
}

// WriteRunHeld for the first of ChunkCounts that length is, or from memory for any length.
template <int... ChunkCounts>
[[gnu::always_inline]] inline void WriteRunOfLength(const std::uint32_t* run, int length, std::uint32_t* row, int width,
                                                    std::integer_sequence<int, ChunkCounts...>)
{
    if (((length == ChunkCounts * Chunk && (WriteRunHeld<ChunkCounts>(run, row, width), true)) || ...)) return;
    int x = 0;
    int at = 0;
    for (; x + Chunk <= width; x += Chunk) {
        std::memcpy(row + x, run + at, Chunk * sizeof(std::uint32_t));
        at = at + Chunk == length ? 0 : at + Chunk;
    }
    CopyFewPixels(row + x, run + at, width - x);
}

// A row written from its run a chunk at a time, the last cut, with the widest moves there are;
// runs of up to eight chunks (cells up to 8 pixels wide) from registers.
QV_VECTOR_CLONES void WriteRun(const std::uint32_t* run, int length, std::uint32_t* row, int width)
{
    WriteRunOfLength(run, length, row, width, std::integer_sequence<int, 1, 2, 3, 4, 5, 6, 7, 8>{});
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

// Mask columns read at once, which a word holds whole; the mask keeps a word past its last column.
constexpr int MaskBlock = 16;

// Bit j for column column + j, set where the LED is lit; column is a multiple of MaskBlock.
unsigned LitBits(const std::uint64_t* lit, int column)
{
    return static_cast<unsigned>(lit[column >> 6] >> (column & 63)) & ((1u << MaskBlock) - 1);
}

// Cells drawn by one look-up: with narrow cells four, whose 16 ways to be lit stay small.
constexpr int CellsPerGroup(int cellWidth) { return cellWidth <= 16 ? 4 : 1; }

// Group by group from the left, the last cut at the strip's right edge. Where CellWidth is not
// 0, it is the cell's width, so that the compiler knows a group's size and copies it by moves.
template <int CellWidth>
[[gnu::always_inline]] inline void DrawGroups(std::uint32_t* row, int width, const std::uint64_t* lit,
                                              const std::uint32_t* groups, int cellWidth)
{
    const int cells = CellWidth > 0 ? CellWidth : cellWidth;
    const int group = CellsPerGroup(cells);
    const int groupPixels = group * cells;
    const unsigned ways = (1u << group) - 1;
    const auto copy = [&](std::uint32_t* to, unsigned way, int count) {
        const std::uint32_t* const from = groups + static_cast<std::ptrdiff_t>(way & ways) * groupPixels;
        if constexpr (CellWidth > 0) {
            static_assert(CellWidth <= 16, "four cells a group");
            if (count == groupPixels) {
                std::memcpy(to, from, sizeof(std::uint32_t) * 4 * CellWidth);
                return;
            }
        }
        CopyFewPixels(to, from, count);
    };
    const int blockPixels = MaskBlock / group * groupPixels;
    int x = 0;
    int column = 0;
    for (; x + blockPixels <= width; x += blockPixels, column += MaskBlock) {
        const unsigned bits = LitBits(lit, column);
#pragma GCC unroll 16
        for (int shift = 0, at = 0; shift < MaskBlock; shift += group, at += groupPixels)
            copy(row + x + at, bits >> shift, groupPixels);
    }
    for (unsigned bits = LitBits(lit, column); x < width; bits >>= group, x += groupPixels)
        copy(row + x, bits, std::min(groupPixels, width - x));
}

// DrawGroups for the first of CellWidths that is cellWidth, or for any width.
template <int... CellWidths>
[[gnu::always_inline]] inline void DrawGroupsOfWidth(std::uint32_t* row, int width, const std::uint64_t* lit,
                                                     const std::uint32_t* groups, int cellWidth,
                                                     std::integer_sequence<int, CellWidths...>)
{
    const bool drawn =
        ((cellWidth == CellWidths && (DrawGroups<CellWidths>(row, width, lit, groups, cellWidth), true)) || ...);
    if (!drawn) DrawGroups<0>(row, width, lit, groups, cellWidth);
}

// Pixels of a stretch of a row chosen at once between its lit and unlit patterns, where cells
// divide it: every stretch of the row is then the same stretch of both patterns.
constexpr int BlendPixels = 16;

#if QV_BLENDS_BY_VECTOR_MASK
// For each way CellWidth-wide cells of a stretch can be lit (bit j: cell j), its pixels' bits.
template <int CellWidth>
constexpr std::array<std::uint16_t, (std::size_t{1} << (BlendPixels / CellWidth))> SpreadCellsTable()
{
    std::array<std::uint16_t, (std::size_t{1} << (BlendPixels / CellWidth))> table{};
    for (unsigned way = 0; way < table.size(); ++way)
        for (int pixel = 0; pixel < BlendPixels; ++pixel)
            table[way] |= static_cast<std::uint16_t>((way >> (pixel / CellWidth) & 1u) << pixel);
    return table;
}

template <int CellWidth>
constexpr auto SpreadCells = SpreadCellsTable<CellWidth>();

// A stretch per vector: its pixels' mask chooses between the two patterns, held in registers,
// and the last stretch is stored through a mask of the pixels in the row. Twice as fast as
// copying the groups, whose loads and narrower stores are the work there.
template <int CellWidth>
[[gnu::target("avx512f")]] void BlendCells(std::uint32_t* row, int width, const std::uint64_t* lit,
                                           const std::uint32_t* unlit, const std::uint32_t* lighted)
{
    constexpr int cells = BlendPixels / CellWidth;
    constexpr unsigned ways = cells == 16 ? 0xFFFFu : (1u << cells) - 1;
    // A word of the mask lights this many stretches.
    constexpr int stretches = 64 / cells;
    constexpr int wordPixels = stretches * BlendPixels;
    const __m512i off = _mm512_loadu_si512(unlit);
    const __m512i on = _mm512_loadu_si512(lighted);
    const auto pixelsOf = [](unsigned way) {
        if constexpr (CellWidth > 1) return static_cast<__mmask16>(SpreadCells<CellWidth>[way]);
        return static_cast<__mmask16>(way);
    };
    int x = 0;
    const std::uint64_t* word = lit;
    for (; x + wordPixels <= width; x += wordPixels, ++word) {
        const std::uint64_t bits = *word;
#pragma GCC unroll 16
        for (int k = 0; k < stretches; ++k)
            _mm512_storeu_si512(
                row + x + k * BlendPixels,
                _mm512_mask_blend_epi32(pixelsOf(static_cast<unsigned>(bits >> (k * cells)) & ways), off, on));
    }
    for (std::uint64_t bits = *word; x < width; x += BlendPixels, bits >>= cells) {
        const __mmask16 inRow = width - x >= BlendPixels ? 0xFFFF : static_cast<__mmask16>((1u << (width - x)) - 1);
        _mm512_mask_storeu_epi32(row + x, inRow,
                                 _mm512_mask_blend_epi32(pixelsOf(static_cast<unsigned>(bits) & ways), off, on));
    }
}

// Whether this processor blends, and cells of this width can be.
bool BlendsOnThisProcessor(int cellWidth)
{
    static const bool vectorMasks = __builtin_cpu_supports("avx512f");
    return vectorMasks && cellWidth <= BlendPixels && BlendPixels % cellWidth == 0;
}

void BlendMaskedRow(std::uint32_t* row, int width, const std::uint64_t* lit, const std::uint32_t* unlit,
                    const std::uint32_t* lighted, int cellWidth)
{
    switch (cellWidth) {
    case 1:
        return BlendCells<1>(row, width, lit, unlit, lighted);
    case 2:
        return BlendCells<2>(row, width, lit, unlit, lighted);
    case 4:
        return BlendCells<4>(row, width, lit, unlit, lighted);
    case 8:
        return BlendCells<8>(row, width, lit, unlit, lighted);
    default:
        return BlendCells<16>(row, width, lit, unlit, lighted);
    }
}
#else
bool BlendsOnThisProcessor(int) { return false; }

// Never called where nothing blends.
void BlendMaskedRow(std::uint32_t*, int, const std::uint64_t*, const std::uint32_t*, const std::uint32_t*, int) {}
#endif

// Cells up to 8 pixels wide, the common LEDs of one to seven pixels and their edge; a group's
// copy is a move or two of the widest registers there are.
QV_VECTOR_CLONES void WriteMaskedRow(std::uint32_t* row, int width, const std::uint64_t* lit,
                                     const std::uint32_t* groups, int cellWidth)
{
    DrawGroupsOfWidth(row, width, lit, groups, cellWidth, std::integer_sequence<int, 1, 2, 3, 4, 5, 6, 7, 8>{});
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
    for (; built_ < end; ++built_) WriteRun(RunOf(built_), runLength_, strip_.Row(built_), strip_.Width);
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
    group_ = CellsPerGroup(cellWidth_);
    blends_ = BlendsOnThisProcessor(cellWidth_);
    groups_ = TBandBuffers(picture_.Height, GroupsSize());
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
    const std::uint32_t* const groups = GroupsOf(y);
    if (blends_)
        BlendMaskedRow(strip_.Row(y), strip_.Width, lit, groups, groups + BlendPixels, cellWidth_);
    else
        WriteMaskedRow(strip_.Row(y), strip_.Width, lit, groups, cellWidth_);
}

std::size_t TLitLeds::GroupsSize() const
{
    if (blends_) return 2 * BlendPixels;
    return (std::size_t{1} << group_) * static_cast<std::size_t>(group_) * static_cast<std::size_t>(cellWidth_);
}

const std::uint32_t* TLitLeds::GroupsOf(int y)
{
    return groups_.Of(
        y, y % cellHeight_, [&] { return grid_.SharesBand(y); },
        [&](std::uint32_t* groups, int row) {
            if (blends_)
                BuildStretches(groups, row);
            else
                BuildGroups(groups, row);
        });
}

// A stretch of the row with no cell lit, then one with every cell lit.
void TLitLeds::BuildStretches(std::uint32_t* stretches, int y) const
{
    const std::uint32_t* const unlit = grid_.PatternOf(y);
    const std::uint32_t* const picture = picture_.Row(y % cellHeight_);
    for (int pixel = 0; pixel < BlendPixels; ++pixel) {
        const int at = pixel % cellWidth_;
        stretches[pixel] = unlit[at];
        stretches[BlendPixels + pixel] = at < picture_.Width ? picture[at] : unlit[at];
    }
}

// Way w lights cell j of the group where w has bit j: the picture's row over the grid's. Pixel
// by pixel of a group, that pixel of every way, lit or not by the way's bit for its cell.
void TLitLeds::BuildGroups(std::uint32_t* groups, int y) const
{
    const std::uint32_t* const unlit = grid_.PatternOf(y);
    const std::uint32_t* const picture = picture_.Row(y % cellHeight_);
    const int ways = 1 << group_;
    const int groupPixels = group_ * cellWidth_;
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
