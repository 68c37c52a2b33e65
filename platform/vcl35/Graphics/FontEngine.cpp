#include "FontEngineInternal.hpp"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <utility>

namespace Graphics::FontEngine {

TSizedFont::TSizedFont(std::array<TGlyph, 256> glyphs, std::vector<TRule> rules, int metricAscent, int metricDescent)
    : glyphs_(std::move(glyphs)), rules_(std::move(rules))
{
    int ascent = metricAscent;
    int descent = metricDescent;
    for (const TGlyph& glyph : glyphs_)
        for (const TInkRun& run : glyph.Runs) {
            ascent = std::max(ascent, -run.Row);
            descent = std::max(descent, run.Row + 1);
        }
    for (const TRule& rule : rules_) {
        ascent = std::max(ascent, -rule.Top);
        descent = std::max(descent, rule.Bottom);
    }
    ascent_ = ascent;
    lineHeight_ = ascent + descent;
    for (TGlyph& glyph : glyphs_) KeepRowBits(glyph);
    // Far beyond any pen a measured text reaches (a text is at most an int wide).
    constexpr std::int64_t Beyond = std::int64_t{1} << 48;
    for (std::size_t code = 0; code < glyphs_.size(); ++code) {
        const TGlyph& glyph = glyphs_[code];
        spans_[code] = {glyph.Advance, glyph.HasInk() ? glyph.InkLeft : Beyond,
                        glyph.HasInk() ? glyph.InkRight : -Beyond};
    }
}

void TSizedFont::KeepRowBits(TGlyph& glyph)
{
    if (!glyph.HasInk() || glyph.InkRight - glyph.InkLeft > 64) return;
    glyph.RowBits.assign(static_cast<std::size_t>(glyph.InkBottom - glyph.InkTop), 0);
    for (const TInkRun& run : glyph.Runs)
        glyph.RowBits[static_cast<std::size_t>(run.Row - glyph.InkTop)] |=
            InkBits(run.Left - glyph.InkLeft, run.Right - glyph.InkLeft);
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
    const int height = font.GetHeight();
    if (height < -MaxPixelHeight || height > MaxPixelHeight)
        throw Sysutils::EFontError("Font height " + std::to_string(height) + " is outside -" +
                                   std::to_string(MaxPixelHeight) + ".." + std::to_string(MaxPixelHeight));
    return Cache().SizedFont({System::AnsiToUtf8(font.GetName()), font.GetFileName(), height, font.GetStyle()});
}

}  // namespace Graphics::FontEngine
