#include "FontEngineFreeTypeInternal.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include FT_SYNTHESIS_H

namespace Graphics::FontEngine {

namespace {

// Larger than any font made for a board, small enough to read whole.
constexpr std::uint64_t MaxFontFileBytes = 64u << 20;

std::string ErrorCode(FT_Error error)
{
    char code[16];
    std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned>(error));
    const char* text = FT_Error_String(error);
    return std::string("FreeType error ") + code + (text ? std::string(" (") + text + ")" : std::string());
}

int RoundPixels(FT_Pos value) { return static_cast<int>((value + 32) >> 6); }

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

}  // namespace

void CheckFreeType(FT_Error error, const char* call, const std::string& subject)
{
    if (error) throw Sysutils::EFontError(std::string(call) + " failed for " + subject + ": " + ErrorCode(error));
}

TFreeTypeEngine::TFreeTypeEngine()
{
    FT_Library library = nullptr;
    CheckFreeType(FT_Init_FreeType(&library), "FT_Init_FreeType", "the font engine");
    library_.reset(library);
}

std::shared_ptr<const TSizedFont> TFreeTypeEngine::Build(const TFontKey& key)
{
    std::lock_guard lock(mutex_);
    const TFaceMatch match = key.File.empty() ? Match(key) : TFaceMatch{key.File, 0};
    FT_Face face = Face(match);
    if (!FT_IS_SCALABLE(face)) return BuildAt(key, face, 0, match);
    if (key.Height <= 0) return BuildAt(key, face, key.Height < 0 ? -key.Height : DefaultEmPixels, match);
    for (int em = EmForDesignLine(face, key.Height);; --em) {
        std::shared_ptr<const TSizedFont> font = BuildAt(key, face, em, match);
        if (em == 1 || font->LineHeight() <= key.Height) return font;
    }
}

FT_Face TFreeTypeEngine::Face(const TFaceMatch& match)
{
    const auto known = faces_.find({match.File, match.Index});
    if (known != faces_.end()) return known->second.get();
    FT_Face opened = nullptr;
    CheckFreeType(match.Bytes.empty()
                      ? FT_New_Face(library_.get(), match.File.c_str(), match.Index, &opened)
                      : FT_New_Memory_Face(library_.get(), match.Bytes.data(), static_cast<FT_Long>(match.Bytes.size()),
                                           match.Index, &opened),
                  match.Bytes.empty() ? "FT_New_Face" : "FT_New_Memory_Face", match.Describe());
    std::unique_ptr<FT_FaceRec_, TFaceDeleter> face(opened);
    if (!FT_IS_SCALABLE(opened) && opened->num_fixed_sizes == 0)
        throw Sysutils::EFontError("Face " + match.Describe() + " has neither outlines nor bitmaps to draw");
    return faces_.emplace(std::pair{match.File, match.Index}, std::move(face)).first->second.get();
}

std::shared_ptr<const TSizedFont> TFreeTypeEngine::BuildAt(const TFontKey& key, FT_Face face, int em,
                                                           const TFaceMatch& match)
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

// From the chosen face, or where it lacks the character from the fallback face; the chosen face's
// missing-glyph box where none has it. A font file is drawn alone, as it was named in place of any
// family.
TGlyph TFreeTypeEngine::Glyph(const TFontKey& key, int em, const TFaceMatch& chosen, char32_t code)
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
    const std::unique_ptr<FT_FaceRec_, TFaceDeleter> held(face);
    if (error)
        throw Sysutils::EInvalidGraphic(Sysutils::Quoted(fileName) + " is no font that FreeType reads (" +
                                        ErrorCode(error) + ")");
    if (!FT_IS_SCALABLE(face) && face->num_fixed_sizes == 0)
        throw Sysutils::EInvalidGraphic(Sysutils::Quoted(fileName) + " is a font with neither outlines nor bitmaps");
}

}  // namespace Graphics::FontEngine
