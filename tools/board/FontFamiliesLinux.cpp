#include "FontFamilies.hpp"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <memory>

namespace QuorventaTool {

namespace {

using TConfig = std::unique_ptr<FcConfig, decltype(&FcConfigDestroy)>;
using TPattern = std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)>;

// A configuration of its own: fontconfig's default one would live until the process ends.
TConfig LoadConfig() { return TConfig(FcInitLoadConfigAndFonts(), FcConfigDestroy); }

std::string Text(const FcChar8* text) { return reinterpret_cast<const char*>(text); }

bool IsGeneric(const FcChar8* family)
{
    for (const char* generic : {"sans-serif", "serif", "monospace", "sans", "mono"})
        if (FcStrCmpIgnoreCase(family, reinterpret_cast<const FcChar8*>(generic)) == 0) return true;
    return false;
}

// The families the configuration tries for one, in order, up to the generic fallbacks.
std::vector<std::string> LikeFamilies(FcConfig* config, const FcChar8* family)
{
    const TPattern asked(FcPatternCreate(), FcPatternDestroy);
    std::vector<std::string> families;
    if (!asked) return families;
    FcPatternAddString(asked.get(), FC_FAMILY, family);
    FcConfigSubstitute(config, asked.get(), FcMatchPattern);
    FcChar8* like = nullptr;
    for (int index = 1; FcPatternGetString(asked.get(), FC_FAMILY, index, &like) == FcResultMatch && !IsGeneric(like);
         ++index)
        families.push_back(Text(like));
    return families;
}

// The metric aliases tie each face to the families it has the metrics of (Liberation Sans to
// Arial, and Arial to Helvetica); the other substitutes are looser likenesses (DejaVu Sans for any
// sans face), whose families do not name the one they stand in for.
bool HasMetricsOf(FcConfig* config, const FcChar8* face, const std::string& name)
{
    return std::ranges::any_of(LikeFamilies(config, face), [&name](const std::string& family) {
        return FcStrCmpIgnoreCase(reinterpret_cast<const FcChar8*>(family.c_str()),
                                  reinterpret_cast<const FcChar8*>(name.c_str())) == 0;
    });
}

}  // namespace

// A font may carry several family names (one per language); each counts.
std::vector<std::string> SystemFontFamilies()
{
    const TConfig config = LoadConfig();
    if (!config) return {};
    const TPattern all(FcPatternCreate(), FcPatternDestroy);
    const std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> families(FcObjectSetBuild(FC_FAMILY, nullptr),
                                                                               FcObjectSetDestroy);
    const std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> fonts(
        FcFontList(config.get(), all.get(), families.get()), FcFontSetDestroy);
    std::vector<std::string> names;
    if (!fonts) return names;
    for (int i = 0; i < fonts->nfont; ++i) {
        FcChar8* family = nullptr;
        for (int index = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, index, &family) == FcResultMatch; ++index)
            names.push_back(Text(family));
    }
    return names;
}

std::optional<std::string> MetricSubstitute(const std::string& name)
{
    const TConfig config = LoadConfig();
    const TPattern asked(FcPatternCreate(), FcPatternDestroy);
    if (!config || !asked) return std::nullopt;
    FcPatternAddString(asked.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcConfigSubstitute(config.get(), asked.get(), FcMatchPattern);
    FcDefaultSubstitute(asked.get());
    FcResult result = FcResultNoMatch;
    const TPattern match(FcFontMatch(config.get(), asked.get(), &result), FcPatternDestroy);
    FcChar8* face = nullptr;
    if (!match || FcPatternGetString(match.get(), FC_FAMILY, 0, &face) != FcResultMatch) return std::nullopt;
    if (!HasMetricsOf(config.get(), face, name)) return std::nullopt;
    return Text(face);
}

}  // namespace QuorventaTool
