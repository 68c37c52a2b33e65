#include "FontEngineInternal.hpp"

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

namespace Graphics::FontEngine {

namespace {

// The face fontconfig chose for a request, and what of the requested style is made from its outlines
// because the face lacks it.
struct TFaceMatch {
    std::string File;
    int Index = 0;
    bool SynthesizeBold = false;
    bool SynthesizeItalic = false;
    std::string Describe() const { return File + " (face " + std::to_string(Index) + ")"; }
};

std::string ErrorCode(FT_Error error)
{
    char code[16];
    std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned>(error));
    const char* text = FT_Error_String(error);
    return std::string("FreeType error ") + code + (text ? std::string(" (") + text + ")" : std::string());
}

void CheckFreeType(FT_Error error, const char* call, const std::string& subject)
{
    if (error) throw Sysutils::EFontError(std::string(call) + " failed for " + subject + ": " + ErrorCode(error));
}

void CheckFontconfig(bool ok, const char* call, const std::string& subject)
{
    if (!ok) throw Sysutils::EFontError(std::string(call) + " failed for " + subject);
}

// Larger than any font made for a board, small enough to read whole.
constexpr std::uint64_t MaxFontFileBytes = 64u << 20;

int RoundPixels(FT_Pos value) { return static_cast<int>((value + 32) >> 6); }

struct TFaceDeleter {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
struct TLibraryDeleter {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct TConfigDeleter {
    void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};
struct TPatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct TFontSetDeleter {
    void operator()(FcFontSet* fonts) const { FcFontSetDestroy(fonts); }
};
using TFaceHandle = std::unique_ptr<FT_FaceRec_, TFaceDeleter>;
using TPattern = std::unique_ptr<FcPattern, TPatternDeleter>;
using TFontSet = std::unique_ptr<FcFontSet, TFontSetDeleter>;

// Faces are shared by every size, so each use sets its own; a face already at it is left alone, as
// setting a size runs the face's hinting set-up again. A bitmap face is drawn at its first size,
// whatever em asks.
void SetEmPixels(FT_Face face, int em, const TFaceMatch& match)
{
    if (!FT_IS_SCALABLE(face)) {
        CheckFreeType(FT_Select_Size(face, 0), "FT_Select_Size", match.Describe());
        return;
    }
    if (face->size && face->size->metrics.x_ppem == em && face->size->metrics.y_ppem == em) return;
    CheckFreeType(FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em)), "FT_Set_Pixel_Sizes",
                  match.Describe() + " at " + std::to_string(em) + " pixels");
}

// The smallest em at which the face's design line (ascender to descender) spans height pixels.
int EmForDesignLine(FT_Face face, int height)
{
    const long designLine = face->ascender - face->descender;
    if (designLine <= 0) return height;
    return std::max(1, static_cast<int>((height * long{face->units_per_EM} + designLine - 1) / designLine));
}

TGlyph GlyphFromBitmap(const FT_Bitmap& bitmap, int left, int top, int advance)
{
    TGlyph glyph;
    glyph.Advance = advance;
    const auto inked = [&bitmap](const unsigned char* row, unsigned x) {
        return x < bitmap.width && (row[x >> 3] & (0x80u >> (x & 7))) != 0;
    };
    for (unsigned y = 0; y < bitmap.rows; ++y) {
        const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
        for (unsigned x = 0; x < bitmap.width; ++x) {
            if (!inked(row, x)) continue;
            const unsigned start = x;
            while (inked(row, x)) ++x;
            glyph.AddRun({static_cast<int>(y) - top, left + static_cast<int>(start), left + static_cast<int>(x)});
        }
    }
    return glyph;
}

// A bitmap face's glyphs are its bitmaps; an outline face's are drawn from the outlines alone.
TGlyph RenderGlyph(FT_Face face, char32_t code, const TFaceMatch& match)
{
    const std::string subject = System::CodePointName(code) + " in " + match.Describe();
    const FT_Int32 source = FT_IS_SCALABLE(face) ? FT_LOAD_NO_BITMAP : FT_LOAD_DEFAULT;
    CheckFreeType(FT_Load_Glyph(face, FT_Get_Char_Index(face, code), source | FT_LOAD_TARGET_MONO), "FT_Load_Glyph",
                  subject);
    FT_GlyphSlot slot = face->glyph;
    if (match.SynthesizeItalic) FT_GlyphSlot_Oblique(slot);
    if (match.SynthesizeBold) FT_GlyphSlot_Embolden(slot);
    CheckFreeType(FT_Render_Glyph(slot, FT_RENDER_MODE_MONO), "FT_Render_Glyph", subject);
    return GlyphFromBitmap(slot->bitmap, slot->bitmap_left, slot->bitmap_top, RoundPixels(slot->advance.x));
}

// Rows of a rule of the given thickness (26.6) centred at center (26.6, downwards from the baseline).
TRule RuleAt(FT_Pos center, FT_Pos thickness)
{
    const int rows = std::max(1, RoundPixels(thickness));
    const int top = RoundPixels(center - rows * 32);
    return {top, top + rows};
}

std::vector<TRule> Rules(FT_Face face, TFontStyles style)
{
    const FT_Fixed scale = face->size->metrics.y_scale;
    const FT_Pos thickness = FT_MulFix(face->underline_thickness, scale);
    std::vector<TRule> rules;
    if (style & fsUnderline) rules.push_back(RuleAt(-FT_MulFix(face->underline_position, scale), thickness));
    if (style & fsStrikeOut) rules.push_back(RuleAt(-face->size->metrics.ascender / 3, thickness));
    return rules;
}

// What of the requested style a face lacks is made from its outlines.
TFaceMatch WithSynthesis(TFaceMatch match, FT_Face face, TFontStyles style)
{
    match.SynthesizeBold = (style & fsBold) && !(face->style_flags & FT_STYLE_FLAG_BOLD);
    match.SynthesizeItalic = (style & fsItalic) && !(face->style_flags & FT_STYLE_FLAG_ITALIC);
    return match;
}

// Faces, their sizes and fontconfig's lists are shared by every sized font, so one call at a time
// uses them.
class TEngine {
public:
    TEngine()
    {
        FT_Library library = nullptr;
        CheckFreeType(FT_Init_FreeType(&library), "FT_Init_FreeType", "the font engine");
        library_.reset(library);
        config_.reset(FcInitLoadConfigAndFonts());
        CheckFontconfig(config_ != nullptr, "FcInitLoadConfigAndFonts", "the font engine");
    }

    // Negative heights are the em in pixels and 0 is the default size; a positive height is the
    // cell, so the largest em whose whole line fits in it is chosen.
    std::shared_ptr<const TSizedFont> Build(const TFontKey& key)
    {
        std::lock_guard lock(mutex_);
        const TFaceMatch match = Match(key);
        FT_Face face = Face(match);
        if (!FT_IS_SCALABLE(face)) return BuildAt(key, face, 0, match);
        if (key.Height <= 0) return BuildAt(key, face, key.Height < 0 ? -key.Height : DefaultEmPixels, match);
        for (int em = EmForDesignLine(face, key.Height);; --em) {
            std::shared_ptr<const TSizedFont> font = BuildAt(key, face, em, match);
            if (em == 1 || font->LineHeight() <= key.Height) return font;
        }
    }

private:
    std::shared_ptr<const TSizedFont> BuildAt(const TFontKey& key, FT_Face face, int em, const TFaceMatch& match)
    {
        SetEmPixels(face, em, match);
        const int ascent = RoundPixels(face->size->metrics.ascender);
        const int descent = -RoundPixels(face->size->metrics.descender);
        std::vector<TRule> rules = Rules(face, key.Style);
        const int tablePage = key.CodePage == System::CodePageUtf8 ? 1252 : key.CodePage;
        std::array<TGlyph, 256> glyphs;
        for (unsigned code = 0; code < glyphs.size(); ++code)
            if (const char32_t unicode = System::SingleByteCharacter(tablePage, static_cast<unsigned char>(code)))
                glyphs[code] = Glyph(key, em, match, unicode);
        TGlyphSource source = [this, key, em, match](char32_t code) {
            std::lock_guard lock(mutex_);
            return Glyph(key, em, match, code);
        };
        return std::make_shared<const TSizedFont>(key.CodePage, std::move(glyphs), std::move(source), std::move(rules),
                                                  ascent, descent);
    }

    // From the chosen face, or where it lacks the character from the first face fontconfig offers
    // for the request that has it; the chosen face's missing-glyph box where none has it. A font
    // file is drawn alone, as it was named in place of any family.
    TGlyph Glyph(const TFontKey& key, int em, const TFaceMatch& chosen, char32_t code)
    {
        FT_Face face = Face(chosen);
        TFaceMatch from = WithSynthesis(chosen, face, key.Style);
        if (key.File.empty() && FT_Get_Char_Index(face, code) == 0)
            if (const std::optional<TFaceMatch> fallback = Fallback(key, code)) {
                face = Face(*fallback);
                from = WithSynthesis(*fallback, face, key.Style);
            }
        SetEmPixels(face, em, from);
        return RenderGlyph(face, code, from);
    }

    std::optional<TFaceMatch> Fallback(const TFontKey& key, char32_t code)
    {
        const FcFontSet* const fonts = SortedFonts(key);
        for (int i = 0; i < fonts->nfont; ++i) {
            const FcPattern* const font = fonts->fonts[i];
            FcCharSet* characters = nullptr;
            FcBool scalable = FcFalse;
            FcChar8* file = nullptr;
            int index = 0;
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
        const std::pair<std::string, int> request{key.Name, static_cast<int>(key.Style)};
        const auto known = sortedFonts_.find(request);
        if (known != sortedFonts_.end()) return known->second.get();
        const std::string subject = "font " + Sysutils::Quoted(key.Name);
        const TPattern pattern = RequestPattern(key);
        FcResult result = FcResultNoMatch;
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
        bool ok = key.Name.empty() ||
                  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(key.Name.c_str()));
        ok = ok && FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        ok = ok && FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        ok = ok && FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
        CheckFontconfig(ok, "FcPatternAdd", subject);
        CheckFontconfig(FcConfigSubstitute(config_.get(), pattern.get(), FcMatchPattern), "FcConfigSubstitute",
                        subject);
        FcDefaultSubstitute(pattern.get());
        return pattern;
    }

    TFaceMatch Match(const TFontKey& key)
    {
        if (!key.File.empty()) return {key.File, 0};
        const std::string subject = "font " + Sysutils::Quoted(key.Name);
        const TPattern pattern = RequestPattern(key);
        FcResult result = FcResultNoMatch;
        const TPattern found(FcFontMatch(config_.get(), pattern.get(), &result));
        CheckFontconfig(found != nullptr, "FcFontMatch", subject);
        FcChar8* file = nullptr;
        int index = 0;
        CheckFontconfig(FcPatternGetString(found.get(), FC_FILE, 0, &file) == FcResultMatch, "FcPatternGetString",
                        subject);
        FcPatternGetInteger(found.get(), FC_INDEX, 0, &index);
        return {reinterpret_cast<const char*>(file), index};
    }

    FT_Face Face(const TFaceMatch& match)
    {
        const auto known = faces_.find({match.File, match.Index});
        if (known != faces_.end()) return known->second.get();
        FT_Face opened = nullptr;
        CheckFreeType(FT_New_Face(library_.get(), match.File.c_str(), match.Index, &opened), "FT_New_Face",
                      match.Describe());
        TFaceHandle face(opened);
        if (!FT_IS_SCALABLE(opened) && opened->num_fixed_sizes == 0)
            throw Sysutils::EFontError("Face " + match.Describe() + " has neither outlines nor bitmaps to draw");
        return faces_.emplace(std::pair{match.File, match.Index}, std::move(face)).first->second.get();
    }

    std::mutex mutex_;
    std::unique_ptr<FT_LibraryRec_, TLibraryDeleter> library_;
    std::unique_ptr<FcConfig, TConfigDeleter> config_;
    std::map<std::pair<std::string, int>, TFaceHandle> faces_;
    std::map<std::pair<std::string, int>, TFontSet> sortedFonts_;
};

TEngine& Engine()
{
    static TEngine engine;
    return engine;
}

}  // namespace

std::shared_ptr<const TSizedFont> RasteriseFont(const TFontKey& key) { return Engine().Build(key); }

// With a library of its own: the engine's is the font cache's, under its lock.
void CheckFontFile(const std::string& fileName)
{
    const std::string bytes = Sysutils::ReadRegularFile(fileName, MaxFontFileBytes, "font file");
    FT_Library opened = nullptr;
    CheckFreeType(FT_Init_FreeType(&opened), "FT_Init_FreeType", Sysutils::Quoted(fileName));
    const std::unique_ptr<FT_LibraryRec_, TLibraryDeleter> library(opened);
    FT_Face face = nullptr;
    const FT_Error error = FT_New_Memory_Face(library.get(), reinterpret_cast<const FT_Byte*>(bytes.data()),
                                              static_cast<FT_Long>(bytes.size()), 0, &face);
    const TFaceHandle held(face);
    if (error)
        throw Sysutils::EInvalidGraphic(Sysutils::Quoted(fileName) + " is no font that FreeType reads (" +
                                        ErrorCode(error) + ")");
    if (!FT_IS_SCALABLE(face) && face->num_fixed_sizes == 0)
        throw Sysutils::EInvalidGraphic(Sysutils::Quoted(fileName) + " is a font with neither outlines nor bitmaps");
}

}  // namespace Graphics::FontEngine
