// Internal to vcl35.bpl; not installed.
#pragma once
// Fonts for the canvas: the target's rasteriser draws every character of a single-byte code page
// once in monochrome, and the result is kept as rows of ink; under UTF-8 it draws the characters of
// Windows-1252 so, and any other character the first time it is needed. On Linux fontconfig finds
// the face and FreeType renders it (FontEngineLinux.cpp, FontEngineFreeType.cpp); on the web FreeType
// renders the faces the program embeds (FontEngineWeb.cpp); on Win32 GDI does both (FontEngineWin32.cpp).
// Internal to the Graphics unit.
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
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

// Draws one character, by code point, at the font's size and style.
using TGlyphSource = std::function<TGlyph(char32_t code)>;

class TSizedFont {
public:
    // glyphs holds the characters of codePage's bytes (of Windows-1252's under UTF-8), which the
    // line holds whole; source draws the others.
    TSizedFont(int codePage, std::array<TGlyph, 256> glyphs, TGlyphSource source, std::vector<TRule> rules,
               int metricAscent, int metricDescent);

    // Calls each(glyph, span) for every character of text in the font's code page, in order.
    template <class Each>
    void ForEachGlyph(std::string_view text, Each&& each) const
    {
        if (codePage_ != System::CodePageUtf8) {
            for (const char c : text)
                each(glyphs_[static_cast<unsigned char>(c)], spans_[static_cast<unsigned char>(c)]);
            return;
        }
        for (std::size_t offset = 0; offset < text.size();) {
            const auto byte = static_cast<unsigned char>(text[offset]);
            if (byte < 0x80) {
                ++offset;
                each(glyphs_[byte], spans_[byte]);
            } else {
                const TDrawnGlyph& drawn = Drawn(System::NextCharacter(text, offset, codePage_));
                each(drawn.Glyph, drawn.Span);
            }
        }
    }
    const std::vector<TRule>& Rules() const { return rules_; }
    // Rows from the top of a line to its baseline, and the line's height: the face's ascender and
    // descender widened to hold the ink of every character of the table and of every rule. Ink of
    // another character beyond the line is cut.
    int Ascent() const { return ascent_; }
    int LineHeight() const { return lineHeight_; }

private:
    struct TDrawnGlyph {
        TGlyph Glyph;
        TGlyphSpan Span;
    };

    void Finish(TGlyph& glyph, TGlyphSpan& span) const;
    const TDrawnGlyph& Drawn(char32_t code) const;

    int codePage_;
    std::array<TGlyph, 256> glyphs_;
    std::array<TGlyphSpan, 256> spans_;
    TGlyphSource source_;
    std::vector<TRule> rules_;
    int ascent_;
    int lineHeight_;
    // Characters beyond the table as they are first drawn; entries stay where they are.
    mutable std::mutex drawnMutex_;
    mutable std::unordered_map<char32_t, TDrawnGlyph> drawn_;
};

// Faces, sizes and glyphs are built once and shared; safe to call from any thread. Raises
// EFontError naming the rasteriser's call, the face and the error code.
std::shared_ptr<const TSizedFont> SizedFontOf(const TFont& font);

// The em in pixels of the default height, 0.
constexpr int DefaultEmPixels = 11;

struct TFontKey {
    std::string Name;  // UTF-8
    // A font file in place of the family, UTF-8; empty for the family.
    std::string File;
    int CodePage;
    // Negative: the em in pixels; positive: the cell, which the largest em whose whole line fits
    // fills; 0: the default size.
    int Height;
    TFontStyles Style;
    friend bool operator==(const TFontKey&, const TFontKey&) = default;
};

// The target's rasteriser; SizedFontOf calls it once at a time, for keys it has not kept.
std::shared_ptr<const TSizedFont> RasteriseFont(const TFontKey& key);

// Raises EFOpenError for a file that cannot be read and EInvalidGraphic for one that is no font
// the target's rasteriser draws.
void CheckFontFile(const std::string& fileName);

}  // namespace Graphics::FontEngine
