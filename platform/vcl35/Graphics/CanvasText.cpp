// Text on a canvas: the box that TextWidth and TextHeight measure is the box TextOut fills.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <string_view>

#include "FontEngineInternal.hpp"
#include <quorventa/Graphics.hpp>

namespace Graphics {

namespace {

using FontEngine::TGlyph;
using FontEngine::TSizedFont;

// Width spans the pen's advance and all ink; ink left of the pen's start shifts the pen right by Shift.
struct TTextBox {
    int Shift;
    int Width;
};

TTextBox Measure(const TSizedFont& font, std::string_view text)
{
    std::int64_t pen = 0;
    std::int64_t inkLeft = 0;
    std::int64_t inkRight = 0;
    std::size_t characters = 0;
    font.ForEachGlyph(text, [&](const TGlyph&, const FontEngine::TGlyphSpan& span) {
        inkLeft = std::min(inkLeft, pen + span.InkLeft);
        inkRight = std::max(inkRight, pen + span.InkRight);
        pen += span.Advance;
        ++characters;
    });
    const std::int64_t width = std::max(pen, inkRight) - inkLeft;
    if (width > INT_MAX)
        throw Sysutils::ERangeError("Text of " + std::to_string(characters) + " characters is " +
                                    std::to_string(width) + " pixels wide, more than a canvas can hold");
    return {static_cast<int>(-inkLeft), static_cast<int>(width)};
}

// Fills rows of ink clipped to the target and keeps the box of what it filled. The box is kept
// as bare bounds, as a glyph's many short runs make its upkeep a good part of the work.
class TInkWriter {
public:
    TInkWriter(const TPixelBuffer& target, std::uint32_t color) : target_(target), color_(color) {}

    void Fill(std::int64_t y, std::int64_t left, std::int64_t right)
    {
        if (y < 0 || y >= target_.Height) return;
        const int from = static_cast<int>(std::max<std::int64_t>(left, 0));
        const int to = static_cast<int>(std::min<std::int64_t>(right, target_.Width));
        if (from >= to) return;
        const int row = static_cast<int>(y);
        std::fill(target_.Row(row) + from, target_.Row(row) + to, color_);
        Include(from, row, to, row + 1);
    }

    // A glyph whose ink box lies inside the target, filled without cutting each run.
    void FillInside(const TGlyph& glyph, int baseline, int pen)
    {
        for (const FontEngine::TInkRun& run : glyph.Runs) {
            std::uint32_t* const row = target_.Row(baseline + run.Row) + pen;
            std::fill(row + run.Left, row + run.Right, color_);
        }
        Include(pen + glyph.InkLeft, baseline + glyph.InkTop, pen + glyph.InkRight, baseline + glyph.InkBottom);
    }

    // Whether columns from left to right (exclusive) are inside the target.
    bool Holds(std::int64_t left, std::int64_t right) const { return left >= 0 && right <= target_.Width; }
    bool HoldsRows(std::int64_t top, std::int64_t bottom) const { return top >= 0 && bottom <= target_.Height; }

    // Empty when nothing was filled.
    TRect Inked() const { return right_ > left_ ? Classes::Rect(left_, top_, right_, bottom_) : TRect{}; }

private:
    void Include(int left, int top, int right, int bottom)
    {
        left_ = std::min(left_, left);
        top_ = std::min(top_, top);
        right_ = std::max(right_, right);
        bottom_ = std::max(bottom_, bottom);
    }

    TPixelBuffer target_;
    std::uint32_t color_;
    int left_ = INT_MAX;
    int top_ = INT_MAX;
    int right_ = INT_MIN;
    int bottom_ = INT_MIN;
};

std::uint64_t* RowOf(TTextInk& ink, int y)
{
    return ink.Bits.data() + static_cast<std::ptrdiff_t>(y) * ink.WordsPerRow;
}

// Sets columns left to right (exclusive) of a row of ink.
void SetInkColumns(std::uint64_t* row, std::int64_t left, std::int64_t right)
{
    for (std::int64_t word = left >> 6; word << 6 < right; ++word) {
        const int from = static_cast<int>(std::max<std::int64_t>(left - (word << 6), 0));
        const int to = static_cast<int>(std::min<std::int64_t>(right - (word << 6), 64));
        row[word] |= FontEngine::InkBits(from, to);
    }
}

// A glyph's rows of bits with their first column at x, which the ink's words hold whole; most
// glyphs' rows lie in one word.
void AddGlyphRows(TTextInk& ink, const TGlyph& glyph, int top, std::int64_t x)
{
    const std::int64_t word = x >> 6;
    const int shift = static_cast<int>(x & 63);
    const std::uint64_t* const bits = glyph.RowBits.data();
    const int rows = static_cast<int>(glyph.RowBits.size());
    std::uint64_t* row = RowOf(ink, top) + word;
    if (shift + glyph.InkRight - glyph.InkLeft <= 64) {
        for (int r = 0; r < rows; ++r, row += ink.WordsPerRow) row[0] |= bits[r] << shift;
        return;
    }
    for (int r = 0; r < rows; ++r, row += ink.WordsPerRow) {
        row[0] |= bits[r] << shift;
        row[1] |= bits[r] >> (64 - shift);
    }
}

}  // namespace

void TCanvas::TextOut(int x, int y, const AnsiString& text)
{
    const auto font = FontEngine::SizedFontOf(*font_);
    const TTextBox box = Measure(*font, text);
    TInkWriter ink(Target(), ColorToRGB(font_->GetColor()));
    const std::int64_t baseline = std::int64_t{y} + font->Ascent();
    std::int64_t pen = std::int64_t{x} + box.Shift;
    // Every glyph's rows lie within the line's.
    const bool rowsInside = ink.HoldsRows(baseline - font->Ascent(), baseline - font->Ascent() + font->LineHeight());
    font->ForEachGlyph(text, [&](const TGlyph& glyph, const FontEngine::TGlyphSpan&) {
        if (rowsInside && glyph.HasInk() && ink.Holds(pen + glyph.InkLeft, pen + glyph.InkRight))
            ink.FillInside(glyph, static_cast<int>(baseline), static_cast<int>(pen));
        else
            for (const FontEngine::TInkRun& run : glyph.Runs)
                ink.Fill(baseline + run.Row, pen + run.Left, pen + run.Right);
        pen += glyph.Advance;
    });
    for (const FontEngine::TRule& rule : font->Rules())
        for (int row = rule.Top; row < rule.Bottom; ++row) ink.Fill(baseline + row, x, std::int64_t{x} + box.Width);
    if (const TRect inked = ink.Inked(); !inked.IsEmpty()) Changed(inked);
}

int TCanvas::TextWidth(const AnsiString& text) { return Measure(*FontEngine::SizedFontOf(*font_), text).Width; }

// The height depends on the font alone, so empty text is as tall as any other.
int TCanvas::TextHeight(const AnsiString&) { return FontEngine::SizedFontOf(*font_)->LineHeight(); }

// The ink lies inside the box by Measure's and the line's making, so nothing is cut.
TTextInk TCanvas::TextInk(const AnsiString& text)
{
    const auto font = FontEngine::SizedFontOf(*font_);
    const TTextBox box = Measure(*font, text);
    TTextInk ink;
    ink.Width = box.Width;
    ink.Height = font->LineHeight();
    ink.WordsPerRow = static_cast<int>((std::int64_t{box.Width} + 63) / 64);
    ink.Bits.assign(static_cast<std::size_t>(ink.WordsPerRow) * static_cast<std::size_t>(ink.Height), 0);
    const int baseline = font->Ascent();
    std::int64_t pen = box.Shift;
    font->ForEachGlyph(text, [&](const TGlyph& glyph, const FontEngine::TGlyphSpan&) {
        if (!glyph.RowBits.empty())
            AddGlyphRows(ink, glyph, baseline + glyph.InkTop, pen + glyph.InkLeft);
        else
            for (const FontEngine::TInkRun& run : glyph.Runs)
                SetInkColumns(RowOf(ink, baseline + run.Row), pen + run.Left, pen + run.Right);
        pen += glyph.Advance;
    });
    for (const FontEngine::TRule& rule : font->Rules())
        for (int row = rule.Top; row < rule.Bottom; ++row) SetInkColumns(RowOf(ink, baseline + row), 0, box.Width);
    return ink;
}

Classes::TPoint TCanvas::TextExtent(const AnsiString& text)
{
    const auto font = FontEngine::SizedFontOf(*font_);
    return Classes::Point(Measure(*font, text).Width, font->LineHeight());
}

}  // namespace Graphics
