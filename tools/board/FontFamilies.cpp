/*
 * Tells whether fontconfig knows a font family of the given name, without regard to case. Generic
 * names are accepted at once; others are looked up in a list of the installed fonts, loaded afresh
 * for each such call. A configuration or list that cannot be had counts as not found.
 */
#include "FontFamilies.hpp"

#include <fontconfig/fontconfig.h>

#include <array>
#include <memory>

namespace QuorventaTool {

namespace {

// Whole names are compared: "dejavu sans" matches "DejaVu Sans", but "DejaVu" does not.
bool SameName(const FcChar8* left, const std::string& right)
{
    return FcStrCmpIgnoreCase(left, reinterpret_cast<const FcChar8*>(right.c_str())) == 0;
}

// Fontconfig resolves these names to a real font, so no installed font need carry them.
bool IsGenericFamily(const std::string& name)
{
    static constexpr std::array<const char*, 5> generic{"sans", "sans-serif", "serif", "monospace", "mono"};
    for (const char* family : generic)
        if (SameName(reinterpret_cast<const FcChar8*>(family), name)) return true;
    return false;
}

// A font may carry several family names (one per language); any of them counts.
bool HasFamily(const FcPattern* font, const std::string& name)
{
    FcChar8* family = nullptr;
    for (int index = 0; FcPatternGetString(font, FC_FAMILY, index, &family) == FcResultMatch; ++index)
        if (SameName(family, name)) return true;
    return false;
}

}  // namespace

bool IsInstalledFontFamily(const std::string& name)
{
    if (IsGenericFamily(name)) return true;
    // A configuration of its own: fontconfig's default one would live until the process ends.
    const std::unique_ptr<FcConfig, decltype(&FcConfigDestroy)> config(FcInitLoadConfigAndFonts(), FcConfigDestroy);
    if (!config) return false;
    // An empty pattern matches every font, and the object set limits what is listed to the family
    // names.
    const std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> all(FcPatternCreate(), FcPatternDestroy);
    const std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> families(FcObjectSetBuild(FC_FAMILY, nullptr),
                                                                               FcObjectSetDestroy);
    const std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> fonts(
        FcFontList(config.get(), all.get(), families.get()), FcFontSetDestroy);
    if (!fonts) return false;
    for (int i = 0; i < fonts->nfont; ++i)
        if (HasFamily(fonts->fonts[i], name)) return true;
    return false;
}

}  // namespace QuorventaTool
