#include "FontEngineInternal.hpp"

#include <algorithm>
#include <cstdio>
#include <map>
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

std::string CodePointName(char32_t code)
{
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code));
    return name;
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
using TFaceHandle = std::unique_ptr<FT_FaceRec_, TFaceDeleter>;
using TPattern = std::unique_ptr<FcPattern, TPatternDeleter>;

void SetEmPixels(FT_Face face, int em, const TFaceMatch& match)
{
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
    const std::string subject = CodePointName(code) + " in " + match.Describe();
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
        TFaceMatch match = Match(key);
        FT_Face face = Face(match);
        match.SynthesizeBold = (key.Style & fsBold) && !(face->style_flags & FT_STYLE_FLAG_BOLD);
        match.SynthesizeItalic = (key.Style & fsItalic) && !(face->style_flags & FT_STYLE_FLAG_ITALIC);
        if (!FT_IS_SCALABLE(face)) return BuildAt(face, 0, key.Style, match);
        if (key.Height <= 0) return BuildAt(face, key.Height < 0 ? -key.Height : DefaultEmPixels, key.Style, match);
        for (int em = EmForDesignLine(face, key.Height);; --em) {
            std::shared_ptr<const TSizedFont> font = BuildAt(face, em, key.Style, match);
            if (em == 1 || font->LineHeight() <= key.Height) return font;
        }
    }

private:
    // A bitmap face is drawn at its first size, whatever em asks.
    static std::shared_ptr<const TSizedFont> BuildAt(FT_Face face, int em, TFontStyles style, const TFaceMatch& match)
    {
        if (FT_IS_SCALABLE(face))
            SetEmPixels(face, em, match);
        else
            CheckFreeType(FT_Select_Size(face, 0), "FT_Select_Size", match.Describe());
        std::array<TGlyph, 256> glyphs;
        for (unsigned code = 0; code < glyphs.size(); ++code)
            if (const char32_t unicode = System::Cp1252ToUnicode(static_cast<unsigned char>(code)))
                glyphs[code] = RenderGlyph(face, unicode, match);
        return std::make_shared<const TSizedFont>(std::move(glyphs), Rules(face, style),
                                                  RoundPixels(face->size->metrics.ascender),
                                                  -RoundPixels(face->size->metrics.descender));
    }

    TFaceMatch Match(const TFontKey& key)
    {
        if (!key.File.empty()) return {key.File, 0};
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

    std::unique_ptr<FT_LibraryRec_, TLibraryDeleter> library_;
    std::unique_ptr<FcConfig, TConfigDeleter> config_;
    std::map<std::pair<std::string, int>, TFaceHandle> faces_;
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
