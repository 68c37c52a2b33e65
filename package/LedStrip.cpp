#include "LedStrip.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Ledscroller::Strip {

namespace {

// A tile row this wide, in pixels, or the nearest multiple of the column's width, stays in the
// cache while it is copied across.
constexpr int TileTarget = 1024;
// Tiles are kept for the first band of cells only while they stay this small.
constexpr TPixels MaxTilePixels = TPixels{1} << 16;

void CopyPixels(std::uint32_t* to, const std::uint32_t* from, int count)
{
    std::memcpy(to, from, static_cast<std::size_t>(count) * sizeof(std::uint32_t));
}

// The pattern of period pixels over and over along width pixels, the last time cut. Each copy
// doubles what is done, reading from the row's own start, which the first copies leave in the
// cache.
void RepeatAcross(const std::uint32_t* pattern, int period, std::uint32_t* row, int width)
{
    int done = std::min(period, width);
    CopyPixels(row, pattern, done);
    const int stretch = std::max(period, TileTarget / period * period);
    while (done < width) {
        const int count = std::min({done, stretch, width - done});
        CopyPixels(row + done, row, count);
        done += count;
    }
}

// For every mask of a group's inked pixels (bit i: pixel i), how many there are and where.
struct TInkedPixels {
    int Count;
    std::array<int, 8> At;
};

constexpr std::array<TInkedPixels, 256> InkedPixelsTable()
{
    std::array<TInkedPixels, 256> table{};
    for (int mask = 0; mask < 256; ++mask)
        for (int i = 0; i < 8; ++i)
            if (mask & (1 << i)) table[mask].At[table[mask].Count++] = i;
    return table;
}

constexpr std::array<TInkedPixels, 256> InkedPixels = InkedPixelsTable();

// Bit i for pixel i of the eight.
unsigned InkMask(const std::uint32_t* pixels, std::uint32_t ink)
{
#if defined(__SSE2__)
    const __m128i key = _mm_set1_epi32(static_cast<int>(ink));
    const auto inked = [&](const std::uint32_t* four) {
        const __m128i same = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(four)), key);
        return static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(same)));
    };
    return inked(pixels) | inked(pixels + 4) << 4;
#else
    unsigned mask = 0;
    for (int i = 0; i < 8; ++i) mask |= static_cast<unsigned>(pixels[i] == ink) << i;
    return mask;
#endif
}

// x plus each of the eight places.
void WritePlaces(int* to, const std::array<int, 8>& at, int x)
{
    for (int i = 0; i < 8; ++i) to[i] = x + at[i];
}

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

TUnlitGrid::TUnlitGrid(Graphics::TBitmap& strip, Graphics::TBitmap& unlit, Graphics::TColor color, int cellWidth,
                       int cellHeight)
    : strip_(strip.Pixels()), cellHeight_(cellHeight)
{
    if (!strip_.Bits) return;
    // Pixels of the column past the strip's right edge would never show.
    column_.SetSize(std::min(cellWidth, strip_.Width), strip_.Height);
    Graphics::TCanvas* canvas = column_.GetCanvas();
    canvas->GetBrush()->SetColor(color);
    canvas->FillRect(Classes::Rect(0, 0, column_.GetWidth(), column_.GetHeight()));
    for (int i = 0; i < strip_.Height / cellHeight_; ++i) canvas->Draw(0, i * cellHeight_, &unlit);
    const int period = column_.GetWidth();
    tileWidth_ = std::min(strip_.Width, std::max(period, TileTarget / period * period));
    const bool repeats = TPixels{2} * cellHeight_ <= strip_.Height;
    tileRows_ = repeats && TPixels{cellHeight_} * tileWidth_ <= MaxTilePixels ? cellHeight_ : 0;
    tiles_.resize(static_cast<std::size_t>(tileRows_) * static_cast<std::size_t>(tileWidth_));
}

void TUnlitGrid::BuildRowsAbove(TPixels bottom)
{
    if (!strip_.Bits) return;
    const int end = static_cast<int>(std::min<TPixels>(bottom, strip_.Height));
    for (; built_ < end; ++built_) {
        std::uint32_t* const row = strip_.Row(built_);
        if (const std::uint32_t* tile = SourceOf(built_)) {
            for (int x = 0; x < strip_.Width; x += tileWidth_)
                CopyPixels(row + x, tile, std::min(tileWidth_, strip_.Width - x));
        } else {
            RepeatAcross(column_.ScanLine(built_), column_.GetWidth(), row, strip_.Width);
        }
    }
}

// The tile that row y repeats, built when its own row is; none when the row repeats no tile.
const std::uint32_t* TUnlitGrid::SourceOf(int y)
{
    const int band = y % cellHeight_;
    if (band >= tileRows_) return nullptr;
    std::uint32_t* const tile = tiles_.data() + static_cast<std::ptrdiff_t>(band) * tileWidth_;
    const int period = column_.GetWidth();
    if (y == band) {
        RepeatAcross(column_.ScanLine(y), period, tile, tileWidth_);
        return tile;
    }
    const bool same = std::memcmp(column_.ScanLine(y), column_.ScanLine(band), sizeof(std::uint32_t) * period) == 0;
    return same ? tile : nullptr;
}

// Without a branch on the pixels: the table gives a group's inked pixels' places, all eight of
// which are written and as many counted as there are.
void TLitRow::AddInk(const std::uint32_t* pixels, int width, std::uint32_t ink)
{
    static_assert(Group == 8);
    int* to = columns_.data() + count_;
    int x = 0;
    for (; x + Group <= width; x += Group) {
        const TInkedPixels& inked = InkedPixels[InkMask(pixels + x, ink)];
        WritePlaces(to, inked.At, x);
        to += inked.Count;
    }
    for (; x < width; ++x) {
        *to = x;
        to += pixels[x] == ink;
    }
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
    if (!picture_.Bits || !lit.GetTransparent()) return;
    // Which pixels the canvas draws, whatever its reasons: a pixel drawn over two backgrounds that
    // differ everywhere comes out the same on both.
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

}  // namespace Ledscroller::Strip
