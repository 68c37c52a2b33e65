// Internal to vcl35.bpl; not installed.
#pragma once
// Fonts for the canvas: the target's rasteriser draws every Windows-1252 character once in
// monochrome, and the result is kept as rows of ink. On Linux fontconfig finds the face and
// FreeType renders it (FontEngineLinux.cpp, FontEngineFreeType.cpp); on the web FreeType renders
// the faces the program embeds (FontEngineWeb.cpp); on Win32 GDI does both (FontEngineWin32.cpp).
// Internal to the Graphics unit.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <quorventa/Graphics.hpp>

namespace Graphics::FontEngine {

// Ink on one row from Left to Right (exclusive); Row and columns are relative to the pen on the
// baseline, rows growing downwards.
struct TInkRun {
    int Row;
    int Left;
    int Right;
};

struct TGlyph {
    int Advance = 0;
    std::vector<TInkRun> Runs;
    // Columns and rows spanned by the runs (right and bottom exclusive); equal when the glyph has
    // no ink.
    int InkLeft = 0;
    int InkRight = 0;
    int InkTop = 0;
    int InkBottom = 0;
    // Row InkTop + r's ink as bits from InkLeft (bit 0), where the ink is at most 64 columns
    // wide; empty otherwise. Set by TSizedFont from the runs.
    std::vector<std::uint64_t> RowBits;
    bool HasInk() const { return !Runs.empty(); }
    void AddRun(const TInkRun& run)
    {
        const bool first = !HasInk();
        InkLeft = first ? run.Left : std::min(InkLeft, run.Left);
        InkRight = first ? run.Right : std::max(InkRight, run.Right);
        InkTop = first ? run.Row : std::min(InkTop, run.Row);
        InkBottom = first ? run.Row + 1 : std::max(InkBottom, run.Row + 1);
        Runs.push_back(run);
    }
};

// A word with bits from to to (exclusive) set, 0 <= from < to <= 64.
inline std::uint64_t InkBits(int from, int to)
{
    const std::uint64_t below = to == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << to) - 1;
    return below & ~((std::uint64_t{1} << from) - 1);
}

// Rows Top to Bottom (exclusive) relative to the baseline that an underline or strikeout inks
// across the whole text.
struct TRule {
    int Top;
    int Bottom;
};

// What measuring needs of a glyph, packed: its advance and its ink's columns relative to the pen;
// without ink, bounds that no text reaches, so that measuring takes no branch on it.
struct TGlyphSpan {
    std::int64_t Advance;
    std::int64_t InkLeft;
    std::int64_t InkRight;
};

class TSizedFont {
public:
    TSizedFont(std::array<TGlyph, 256> glyphs, std::vector<TRule> rules, int metricAscent, int metricDescent);

    // The glyph of a Windows-1252 byte; an undefined code has no ink and no advance.
    const TGlyph& Glyph(unsigned char code) const { return glyphs_[code]; }
    const TGlyphSpan& Span(unsigned char code) const { return spans_[code]; }
    const std::vector<TRule>& Rules() const { return rules_; }
    // Rows from the top of a line to its baseline, and the line's height: the face's ascender and
    // descender widened to hold the ink of every character and rule.
    int Ascent() const { return ascent_; }
    int LineHeight() const { return lineHeight_; }

private:
    static void KeepRowBits(TGlyph& glyph);

    std::array<TGlyph, 256> glyphs_;
    std::array<TGlyphSpan, 256> spans_;
    std::vector<TRule> rules_;
    int ascent_;
    int lineHeight_;
};

// Faces, sizes and glyphs are built once and shared; safe to call from any thread. Raises
// EFontError naming the rasteriser's call, the face and the error code.
std::shared_ptr<const TSizedFont> SizedFontOf(const TFont& font);

// Largest character or cell height in pixels that a font may have.
constexpr int MaxPixelHeight = 1024;
// The em in pixels of the default height, 0.
constexpr int DefaultEmPixels = 11;

struct TFontKey {
    std::string Name;  // UTF-8
    // Negative: the em in pixels; positive: the cell, which the largest em whose whole line fits
    // fills; 0: the default size.
    int Height;
    TFontStyles Style;
    friend bool operator==(const TFontKey&, const TFontKey&) = default;
};

// The target's rasteriser; SizedFontOf calls it once at a time, for keys it has not kept.
std::shared_ptr<const TSizedFont> RasteriseFont(const TFontKey& key);

}  // namespace Graphics::FontEngine
