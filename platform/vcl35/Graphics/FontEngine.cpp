/*
 * Hands out fonts ready to draw, building each on first request and keeping a limited number for
 * reuse. SizedFontOf turns a TFont into a key, and the cache answers it with a kept font or one
 * from RasteriseFont. The constructor settles the line's height from the whole table first, then
 * Finish fits glyphs to it. Characters outside the table come later through Drawn, under a lock of
 * the font's own.
 */
#include "FontEngineInternal.hpp"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <utility>

namespace Graphics::FontEngine {

TSizedFont::TSizedFont(int codePage, std::array<TGlyph, 256> glyphs, TGlyphSource source, std::vector<TRule> rules,
                       int metricAscent, int metricDescent)
    : codePage_(codePage), glyphs_(std::move(glyphs)), source_(std::move(source)), rules_(std::move(rules))
{
    int ascent = metricAscent;
    int descent = metricDescent;
    for (const TGlyph& glyph : glyphs_)
        for (const TInkRun& run : glyph.Runs) {
            // Row is an inked row, not an edge: ink on row 3 needs a descent of 4, ink on row -12
            // an ascent of 12.
            ascent = std::max(ascent, -run.Row);
            descent = std::max(descent, run.Row + 1);
        }
    for (const TRule& rule : rules_) {
        ascent = std::max(ascent, -rule.Top);
        descent = std::max(descent, rule.Bottom);
    }
    ascent_ = ascent;
    lineHeight_ = ascent + descent;
    // Finish reads ascent_ and lineHeight_, so both must be set by now.
    for (std::size_t code = 0; code < glyphs_.size(); ++code) Finish(glyphs_[code], spans_[code]);
}

// Keeps the glyph's ink inside the line, its rows as bits and its span.
void TSizedFont::Finish(TGlyph& glyph, TGlyphSpan& span) const
{
    if (glyph.HasInk() && (glyph.InkTop < -ascent_ || glyph.InkBottom > lineHeight_ - ascent_)) {
        // Adding the kept runs afresh shrinks the ink bounds to them. With ascent 12 and height
        // 16, rows -12 to 3 stay; if none do, the glyph keeps its advance alone.
        TGlyph inside;
        inside.Advance = glyph.Advance;
        for (const TInkRun& run : glyph.Runs)
            if (run.Row >= -ascent_ && run.Row < lineHeight_ - ascent_) inside.AddRun(run);
        glyph = std::move(inside);
    }
    if (glyph.HasInk() && glyph.InkRight - glyph.InkLeft <= 64) {
        glyph.RowBits.assign(static_cast<std::size_t>(glyph.InkBottom - glyph.InkTop), 0);
        for (const TInkRun& run : glyph.Runs)
            glyph.RowBits[static_cast<std::size_t>(run.Row - glyph.InkTop)] |=
                InkBits(run.Left - glyph.InkLeft, run.Right - glyph.InkLeft);
    }
    // Far beyond any pen a measured text reaches (a text is at most an int wide).
    constexpr std::int64_t Beyond = std::int64_t{1} << 48;
    span = {glyph.Advance, glyph.HasInk() ? glyph.InkLeft : Beyond, glyph.HasInk() ? glyph.InkRight : -Beyond};
}

const TSizedFont::TDrawnGlyph& TSizedFont::Drawn(char32_t code) const
{
    // Held while source_ draws, so two threads never draw the same character twice. If source_
    // throws, nothing is stored and the next call tries again.
    std::lock_guard lock(drawnMutex_);
    const auto known = drawn_.find(code);
    if (known != drawn_.end()) return known->second;
    TDrawnGlyph drawn{source_(code), {}};
    Finish(drawn.Glyph, drawn.Span);
    return drawn_.emplace(code, std::move(drawn)).first->second;
}

namespace {

constexpr std::size_t MaxCachedFonts = 16;

// The fonts used last; the rasteriser runs under the same lock.
class TFontCache {
public:
    std::shared_ptr<const TSizedFont> SizedFont(const TFontKey& key)
    {
        std::lock_guard lock(mutex_);
        ++clock_;
        const auto cached =
            std::find_if(fonts_.begin(), fonts_.end(), [&key](const TEntry& e) { return e.Key == key; });
        if (cached != fonts_.end()) {
            cached->LastUse = clock_;
            return cached->Font;
        }
        // Built before anything is dropped, so a failure costs no kept font. At the limit the
        // least recently used entry goes; callers still holding that font keep it alive through
        // their pointer.
        std::shared_ptr<const TSizedFont> font = RasteriseFont(key);
        if (fonts_.size() == MaxCachedFonts)
            fonts_.erase(std::min_element(fonts_.begin(), fonts_.end(),
                                          [](const TEntry& a, const TEntry& b) { return a.LastUse < b.LastUse; }));
        fonts_.push_back({key, font, clock_});
        return font;
    }

private:
    struct TEntry {
        TFontKey Key;
        std::shared_ptr<const TSizedFont> Font;
        std::uint64_t LastUse;
    };

    std::mutex mutex_;
    std::vector<TEntry> fonts_;
    std::uint64_t clock_ = 0;
};

TFontCache& Cache()
{
    static TFontCache cache;
    return cache;
}

}  // namespace

std::shared_ptr<const TSizedFont> SizedFontOf(const TFont& font)
{
    // The code page is part of the key, as the table's characters depend on it.
    return Cache().SizedFont({System::AnsiToUtf8(font.GetName()), font.GetFileName(), System::GetAnsiCodePage(),
                              font.GetHeight(), font.GetStyle()});
}

}  // namespace Graphics::FontEngine
