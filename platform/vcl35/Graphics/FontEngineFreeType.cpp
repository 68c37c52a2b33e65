#include "FontEngineFreeTypeInternal.hpp"

#include <algorithm>
#include <cstdio>

#include FT_SYNTHESIS_H

namespace Graphics::FontEngine {

namespace {

std::string ErrorCode(FT_Error error)
{
    char code[16];
    std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned>(error));
    const char* text = FT_Error_String(error);
    return std::string("FreeType error ") + code + (text ? std::string(" (") + text + ")" : std::string());
}

std::string CodePointName(char32_t code)
{
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code));
    return name;
}

int RoundPixels(FT_Pos value) { return static_cast<int>((value + 32) >> 6); }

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

TGlyph RenderGlyph(FT_Face face, char32_t code, const TFaceMatch& match)
{
    const std::string subject = CodePointName(code) + " in " + match.Describe();
    CheckFreeType(FT_Load_Glyph(face, FT_Get_Char_Index(face, code), FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO),
                  "FT_Load_Glyph", subject);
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

std::shared_ptr<const TSizedFont> BuildAt(FT_Face face, int em, TFontStyles style, const TFaceMatch& match)
{
    SetEmPixels(face, em, match);
    std::array<TGlyph, 256> glyphs;
    for (unsigned code = 0; code < glyphs.size(); ++code)
        if (const char32_t unicode = System::Cp1252ToUnicode(static_cast<unsigned char>(code)))
            glyphs[code] = RenderGlyph(face, unicode, match);
    return std::make_shared<const TSizedFont>(std::move(glyphs), Rules(face, style),
                                              RoundPixels(face->size->metrics.ascender),
                                              -RoundPixels(face->size->metrics.descender));
}

}  // namespace

void CheckFreeType(FT_Error error, const char* call, const std::string& subject)
{
    if (error) throw Sysutils::EFontError(std::string(call) + " failed for " + subject + ": " + ErrorCode(error));
}

TFreeTypeFaces::TFreeTypeFaces()
{
    FT_Library library = nullptr;
    CheckFreeType(FT_Init_FreeType(&library), "FT_Init_FreeType", "the font engine");
    library_.reset(library);
}

FT_Face TFreeTypeFaces::Face(const TFaceMatch& match)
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
    if (!FT_IS_SCALABLE(opened))
        throw Sysutils::EFontError("Face " + match.Describe() + " has no outlines to draw at any size");
    return faces_.emplace(std::pair{match.File, match.Index}, std::move(face)).first->second.get();
}

std::shared_ptr<const TSizedFont> TFreeTypeFaces::Build(const TFontKey& key, TFaceMatch match)
{
    FT_Face face = Face(match);
    match.SynthesizeBold = (key.Style & fsBold) && !(face->style_flags & FT_STYLE_FLAG_BOLD);
    match.SynthesizeItalic = (key.Style & fsItalic) && !(face->style_flags & FT_STYLE_FLAG_ITALIC);
    if (key.Height <= 0) return BuildAt(face, key.Height < 0 ? -key.Height : DefaultEmPixels, key.Style, match);
    for (int em = EmForDesignLine(face, key.Height);; --em) {
        std::shared_ptr<const TSizedFont> font = BuildAt(face, em, key.Style, match);
        if (em == 1 || font->LineHeight() <= key.Height) return font;
    }
}

}  // namespace Graphics::FontEngine
