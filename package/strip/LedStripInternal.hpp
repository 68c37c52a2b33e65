// Internal to the package: not installed.
#pragma once
// The strip drawn straight into its rows: the grid of unlit LEDs, built a row at a time from one
// column of them, and the lit LEDs over it, each cut once at the strip's edges. Rows are built
// from the top as the lit LEDs reach them, so that those are drawn while the rows are still in
// the cache; the pixels are those of drawing the whole grid first and then every lit LED with
// the canvas. Where the lit LEDs are opaque and fit their cells, the rows of a row of LEDs are
// written once, unlit and lit cells together. The rows are written by the row writers' table.
#include <cstdint>
#include <vector>

#include <quorventa/Graphics.hpp>

#include "RowWritersInternal.hpp"

namespace Ledscroller::Strip {

// Sums and products of edges, sizes and steps, which need more than an int.
using TPixels = std::int64_t;

// Pixels worked out once per band of a cell's rows: each band's are built the first time a row of
// it needs them; a row whose unlit pattern differs from its band's first row's has its own built
// afresh each time.
class TBandBuffers {
public:
    TBandBuffers() = default;
    TBandBuffers(int bands, std::size_t pixels)
        : pixels_(pixels), buffers_(static_cast<std::size_t>(bands) * pixels), built_(static_cast<std::size_t>(bands))
    {
    }

    // build(buffer, row) fills a buffer for the row; sharesBand tells whether row y's pattern is
    // its band's.
    template <class SharesBand, class Build>
    const std::uint32_t* Of(int y, int band, const SharesBand& sharesBand, const Build& build)
    {
        if (static_cast<std::size_t>(band) >= built_.size() || !sharesBand()) {
            other_.resize(pixels_);
            build(other_.data(), y);
            return other_.data();
        }
        std::uint32_t* const buffer = buffers_.data() + static_cast<std::size_t>(band) * pixels_;
        if (!built_[static_cast<std::size_t>(band)]) {
            build(buffer, band);
            built_[static_cast<std::size_t>(band)] = true;
        }
        return buffer;
    }

private:
    std::size_t pixels_ = 0;
    std::vector<std::uint32_t> buffers_;
    std::vector<bool> built_;
    std::vector<std::uint32_t> other_;
};

// A column of unlit LEDs on the board's colour, as high as the strip and a cell wide (less where
// the strip is narrower), repeated across the strip; the last repeat is cut at the strip's right
// edge, so a band narrower than a cell shows what the rest of the strip shows.
class TUnlitGrid {
public:
    // The unlit picture is drawn once per whole cell of the column, from the top, honouring its
    // transparency over the colour, into column: the caller's, kept so that its canvas is made once.
    TUnlitGrid(Graphics::TBitmap& strip, Graphics::TBitmap& column, Graphics::TBitmap& unlit, Graphics::TColor color,
               int cellWidth, int cellHeight);

    // Builds the rows above bottom that are not built yet.
    void BuildRowsAbove(TPixels bottom);
    // The next row to build, y, was drawn whole by the caller.
    void TakeRow(int y) { built_ = y + 1; }

    // What row y repeats across the strip: ColumnWidth pixels.
    const std::uint32_t* PatternOf(int y) const { return column_.Row(y); }
    int ColumnWidth() const { return column_.Width; }
    // Whether row y repeats the pattern of its band's first row, y modulo the cell's height.
    bool SharesBand(int y) const;

private:
    const std::uint32_t* RunOf(int y);

    Graphics::TPixelBuffer strip_;
    Graphics::TPixelBuffer column_{};
    int cellHeight_;
    // Rows above this one are copies of their band's first row.
    int sharedRows_ = 0;
    // A row's pattern repeated to whole chunks of pixels, which rows are written from. Those of
    // the first band of cells are kept while small, for the later rows that repeat them.
    int runLength_ = 0;
    TBandBuffers runs_;
    int built_ = 0;
    const TRowWriters* writers_ = &RowWriters();
};

// Rows of lit glyph columns are given as bits: column x is bit x % 64 of word x / 64, and the
// bits past the last column are clear.

// The glyph columns lit in one row of LEDs, from the left.
class TLitRow {
public:
    explicit TLitRow(TPixels columns) : columns_(static_cast<std::size_t>(columns)) {}
    void Clear() { count_ = 0; }
    // The lit columns of width glyph columns from column 0 on.
    void AddInk(const std::uint64_t* bits, TPixels width);
    const int* begin() const { return columns_.data(); }
    const int* end() const { return columns_.data() + count_; }

private:
    std::vector<int> columns_;
    std::size_t count_ = 0;
};

// The LEDs lit in one row, a bit per LED column of the strip; the glyph columns start at the
// message's first LED column. A word past the last column reads as unlit, so that columns are
// read sixteen at a time.
class TLitMask {
public:
    TLitMask(TPixels firstColumn, TPixels columns, TPixels stripColumns);
    // The row's glyph columns, width of them from glyph column 0 on.
    void SetInk(const std::uint64_t* bits, TPixels width);
    const std::uint64_t* Data() const { return lit_.data(); }

private:
    TPixels first_;
    std::vector<std::uint64_t> lit_;
};

// The lit picture at glyph column c and row r has its top-left corner at (start + c * cellWidth,
// r * cellHeight), and each of its pixels is drawn or not as the canvas would draw it.
class TLitLeds {
public:
    TLitLeds(TUnlitGrid& grid, Graphics::TBitmap& strip, Graphics::TBitmap& lit, int cellWidth, int cellHeight,
             TPixels start);

    // Where an LED reaches into its neighbours both across and down, the order of drawing shows;
    // otherwise LEDs of different rows never meet, and a row's are drawn from the left either way.
    bool OverlapsDiagonally() const { return picture_.Width > cellWidth_ && picture_.Height > cellHeight_; }

    void Draw(TPixels column, int row);
    void DrawRow(const TLitRow& columns, int row) { DrawRow(columns.begin(), columns.end(), row); }

    // When the lit LEDs neither overlap nor show the grid through, the rows of a row of LEDs are
    // written whole, unlit and lit cells alike, from a mask of the lit ones.
    bool DrawsByMask() const { return drawsByMask_; }
    TLitMask Mask(TPixels glyphColumns) const;
    void DrawRow(const TLitMask& lit, int row);

private:
    void DrawRow(const int* first, const int* last, int row);
    void FindDrawnPixels(Graphics::TBitmap& lit);
    void DrawMaskedRow(const std::uint64_t* lit, int y);
    const std::uint32_t* GroupsOf(int y);
    void BuildGroups(std::uint32_t* groups, int y) const;
    template <bool Transparent>
    void DrawPictureRow(const int* first, const int* last, int y, std::uint32_t* target) const;

    TUnlitGrid& grid_;
    Graphics::TPixelBuffer strip_;
    Graphics::TPixelBuffer picture_;
    int cellWidth_;
    int cellHeight_;
    TPixels start_;
    // Per pixel of the picture, all ones where the canvas draws it; used when some are not drawn.
    std::vector<std::uint32_t> drawn_;
    bool transparent_ = false;
    // Drawing by mask: every way a group of cells can be lit, written out for a row of the
    // picture, kept per band of the picture's rows whose pattern repeats down the strip.
    bool drawsByMask_ = false;
    TBandBuffers groups_;
    const TRowWriters* writers_ = &RowWriters();
};

}  // namespace Ledscroller::Strip
