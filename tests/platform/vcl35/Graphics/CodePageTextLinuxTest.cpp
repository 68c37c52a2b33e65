// Text in any of the code pages is the characters it stands for, drawn as FreeType draws them
// from the faces that hold them: compared with a small drawer of the test's own.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <CodePageScope.hpp>
#include <quorventa/Graphics.hpp>

#include "ScriptTexts.hpp"

namespace {

using QvTest::CanvasArt;
using QvTest::Cropped;
using QvTest::EmPixels;
using QvTest::TArt;
using QvTest::TCodePageScope;

const std::string FontFolder = "/usr/share/fonts/truetype/dejavu/";
const std::string SansFile = FontFolder + "DejaVuSans.ttf";
// The one face of the tests' fonts with U+27D8, LARGE UP TACK, and U+210A, SCRIPT SMALL G.
const std::string MathFile = FontFolder + "DejaVuMathTeXGyre.ttf";

// A glyph of a face by its index, which FreeType maps the code point to unless given.
struct TFaceGlyph {
    std::string File;
    char32_t Code;
    bool MissingGlyph = false;
};

// The glyphs one after another on a baseline, as monochrome outlines rendered at EmPixels.
TArt FreeTypeArt(const std::vector<TFaceGlyph>& glyphs)
{
    FT_Library library = nullptr;
    EXPECT_EQ(0, FT_Init_FreeType(&library));
    const std::unique_ptr<FT_LibraryRec_, decltype(&FT_Done_FreeType)> owned(library, FT_Done_FreeType);
    constexpr int Room = 4 * EmPixels;
    std::vector<std::string> rows(2 * Room, std::string(glyphs.size() * Room, '.'));
    int pen = Room / 2;
    for (const TFaceGlyph& each : glyphs) {
        FT_Face face = nullptr;
        EXPECT_EQ(0, FT_New_Face(library, each.File.c_str(), 0, &face)) << each.File;
        EXPECT_EQ(0, FT_Set_Pixel_Sizes(face, 0, EmPixels));
        const FT_UInt index = each.MissingGlyph ? 0 : FT_Get_Char_Index(face, each.Code);
        EXPECT_TRUE(each.MissingGlyph || index != 0) << each.File << " lacks " << static_cast<unsigned>(each.Code);
        EXPECT_EQ(0, FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO));
        EXPECT_EQ(0, FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO));
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        for (unsigned y = 0; y < bitmap.rows; ++y)
            for (unsigned x = 0; x < bitmap.width; ++x)
                if (bitmap.buffer[y * bitmap.pitch + (x >> 3)] & (0x80 >> (x & 7)))
                    rows[Room - face->glyph->bitmap_top + y][pen + face->glyph->bitmap_left + x] = '#';
        pen += static_cast<int>((face->glyph->advance.x + 32) >> 6);
        FT_Done_Face(face);
    }
    return Cropped(rows);
}

std::vector<TFaceGlyph> SansGlyphs(const std::u32string& text)
{
    std::vector<TFaceGlyph> glyphs;
    for (const char32_t code : text) glyphs.push_back({SansFile, code});
    return glyphs;
}

class ScriptTextTest : public testing::TestWithParam<QvTest::TScript> {};

TEST_P(ScriptTextTest, ItsCodePageAndUtf8DrawWhatFreeTypeDraws)
{
    const TArt expected = FreeTypeArt(SansGlyphs(GetParam().Characters));
    {
        const TCodePageScope scope(GetParam().CodePage);
        EXPECT_EQ(expected, CanvasArt(System::Utf8ToAnsi(GetParam().Utf8))) << "in its code page";
    }
    const TCodePageScope scope(System::CodePageUtf8);
    EXPECT_EQ(expected, CanvasArt(GetParam().Utf8)) << "in UTF-8";
}

INSTANTIATE_TEST_SUITE_P(Languages, ScriptTextTest, testing::ValuesIn(QvTest::ScriptTexts()),
                         [](const auto& each) { return std::string(each.param.Language); });

TEST(CodePageTextTest, ACharacterTheFaceLacksComesFromTheFaceThatHasIt)
{
    const TCodePageScope scope(System::CodePageUtf8);
    EXPECT_EQ(FreeTypeArt({{SansFile, U'a'}, {MathFile, U'\u27D8'}, {SansFile, U'b'}}), CanvasArt("a\u27D8b"));
}

// The line holds Windows-1252's characters; the script g's tail reaches below it.
TEST(CodePageTextTest, InkBelowTheLineIsCut)
{
    const TCodePageScope scope(System::CodePageUtf8);
    const TArt whole = FreeTypeArt({{SansFile, U'a'}, {MathFile, U'\u210A'}, {SansFile, U'b'}});
    const TArt drawn = CanvasArt("a\u210Ab");
    ASSERT_LT(drawn.size(), whole.size());
    EXPECT_EQ(TArt(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(drawn.size())), drawn);
}

TEST(CodePageTextTest, ACharacterNoFaceHasIsTheMissingGlyphBox)
{
    const TCodePageScope scope(System::CodePageUtf8);
    EXPECT_EQ(FreeTypeArt({{SansFile, U'a'}, {SansFile, U'\u4E00', true}, {SansFile, U'b'}}), CanvasArt("a\u4E00b"));
}

TEST(CodePageTextTest, ABrokenSequenceIsOneReplacementCharacter)
{
    const TCodePageScope scope(System::CodePageUtf8);
    EXPECT_EQ(FreeTypeArt(SansGlyphs(U"a\uFFFDb")), CanvasArt("a\xE2\x82"
                                                              "b"));
    EXPECT_EQ(FreeTypeArt(SansGlyphs(U"ab\uFFFD")), CanvasArt("ab\xE2\x82"));
}

}  // namespace
