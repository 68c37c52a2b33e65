/*
 * Chooses font files through fontconfig for the shared FreeType engine, which opens and draws
 * them. Build asks Match for a face when the key names no file, and Fallback is asked when that
 * face lacks a character. Both describe the request with RequestPattern, so they search by the
 * same family, weight and slant. The configuration and the sorted lists have no lock here: they
 * rely on the one the base class holds around these calls.
 */
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <fontconfig/fontconfig.h>

#include "FontEngineFreeTypeInternal.hpp"

namespace Graphics::FontEngine {

namespace {

// These calls report failure as false or null with no error code, so the message has just the call
// and its subject.
void CheckFontconfig(bool ok, const char* call, const std::string& subject)
{
    if (!ok) throw Sysutils::EFontError(std::string(call) + " failed for " + subject);
}

struct TConfigDeleter {
    void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};
struct TPatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct TFontSetDeleter {
    void operator()(FcFontSet* fonts) const { FcFontSetDestroy(fonts); }
};
using TPattern = std::unique_ptr<FcPattern, TPatternDeleter>;
using TFontSet = std::unique_ptr<FcFontSet, TFontSetDeleter>;

class TEngine : public TFreeTypeEngine {
public:
    TEngine()
    {
        config_.reset(FcInitLoadConfigAndFonts());
        CheckFontconfig(config_ != nullptr, "FcInitLoadConfigAndFonts", "the font engine");
    }

private:
    // The face fontconfig chooses for the request.
    TFaceMatch Match(const TFontKey& key) override
    {
        // A family that is not installed is no error: fontconfig answers with the nearest face it
        // has.
        const std::string subject = "font " + Sysutils::Quoted(key.Name);
        const TPattern pattern = RequestPattern(key);
        FcResult result = FcResultNoMatch;
        const TPattern found(FcFontMatch(config_.get(), pattern.get(), &result));
        CheckFontconfig(found != nullptr, "FcFontMatch", subject);
        FcChar8* file = nullptr;
        int index = 0;
        CheckFontconfig(FcPatternGetString(found.get(), FC_FILE, 0, &file) == FcResultMatch, "FcPatternGetString",
                        subject);
        // The result may be ignored: without an index in the pattern, index stays 0, the file's
        // first face. file points into found, so its text is copied into the returned match before
        // found is released.
        FcPatternGetInteger(found.get(), FC_INDEX, 0, &index);
        return {reinterpret_cast<const char*>(file), index};
    }

    // The first scalable face fontconfig offers for the request that has the character.
    std::optional<TFaceMatch> Fallback(const TFontKey& key, char32_t code) override
    {
        const FcFontSet* const fonts = SortedFonts(key);
        for (int i = 0; i < fonts->nfont; ++i) {
            const FcPattern* const font = fonts->fonts[i];
            FcCharSet* characters = nullptr;
            FcBool scalable = FcFalse;
            FcChar8* file = nullptr;
            int index = 0;
            // The request merely prefers scalable faces, so the list can hold bitmap ones. Those
            // are passed over because they would be drawn at their own first size, not at the em
            // of the text around them.
            if (FcPatternGetCharSet(font, FC_CHARSET, 0, &characters) != FcResultMatch ||
                !FcCharSetHasChar(characters, code) ||
                FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) != FcResultMatch || !scalable ||
                FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch)
                continue;
            FcPatternGetInteger(font, FC_INDEX, 0, &index);
            return TFaceMatch{reinterpret_cast<const char*>(file), index};
        }
        return std::nullopt;
    }

    // Every installed face in fontconfig's order of preference for the request.
    const FcFontSet* SortedFonts(const TFontKey& key)
    {
        // Name and style are all that RequestPattern reads from the key, so one list serves every
        // height and code page.
        const std::pair<std::string, int> request{key.Name, static_cast<int>(key.Style)};
        const auto known = sortedFonts_.find(request);
        if (known != sortedFonts_.end()) return known->second.get();
        const std::string subject = "font " + Sysutils::Quoted(key.Name);
        const TPattern pattern = RequestPattern(key);
        FcResult result = FcResultNoMatch;
        // FcFalse leaves the list untrimmed, keeping faces that add no characters to those before
        // them.
        TFontSet fonts(FcFontSort(config_.get(), pattern.get(), FcFalse, nullptr, &result));
        CheckFontconfig(fonts != nullptr, "FcFontSort", subject);
        return sortedFonts_.emplace(request, std::move(fonts)).first->second.get();
    }

    TPattern RequestPattern(const TFontKey& key)
    {
        const std::string subject = "font " + Sysutils::Quoted(key.Name);
        TPattern pattern(FcPatternCreate());
        CheckFontconfig(pattern != nullptr, "FcPatternCreate", subject);
        const bool bold = key.Style & fsBold;
        const bool italic = key.Style & fsItalic;
        // An empty name adds no family and leaves the choice to the configuration. After the first
        // failed addition the rest are skipped, so one check covers them all.
        bool ok = key.Name.empty() ||
                  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(key.Name.c_str()));
        ok = ok && FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        ok = ok && FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        ok = ok && FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
        CheckFontconfig(ok, "FcPatternAdd", subject);
        // FcFontMatch and FcFontSort expect both substitutions to have been made. The
        // configuration's rules go first; the defaults then fill in what is still unset.
        CheckFontconfig(FcConfigSubstitute(config_.get(), pattern.get(), FcMatchPattern), "FcConfigSubstitute",
                        subject);
        FcDefaultSubstitute(pattern.get());
        return pattern;
    }

    std::unique_ptr<FcConfig, TConfigDeleter> config_;
    std::map<std::pair<std::string, int>, TFontSet> sortedFonts_;
};

TEngine& Engine()
{
    // Made at the first font request; if loading the configuration throws, the next request tries
    // again.
    static TEngine engine;
    return engine;
}

}  // namespace

std::shared_ptr<const TSizedFont> RasteriseFont(const TFontKey& key) { return Engine().Build(key); }

}  // namespace Graphics::FontEngine
