// A font file in place of a family: a bitmap font drawn at its own pixel size, and files that are
// no font refused when they are named.
#include <string>

#include <gtest/gtest.h>

#include <quorventa/Graphics.hpp>

#include "Golden.hpp"

namespace {

const std::string BitmapFont = std::string(QV_SOURCE_DIR) + "/tests/fonts/board-5x7.bdf";

// The font is set before measuring, because the bitmap takes its size from the text's width and
// height. A wrong measure therefore shows in the art as well as wrong ink.
std::string Drawn(Graphics::TFont& font, const System::AnsiString& text)
{
    Graphics::TBitmap bitmap;
    Graphics::TCanvas* const canvas = bitmap.GetCanvas();
    canvas->SetFont(&font);
    bitmap.SetSize(canvas->TextWidth(text), canvas->TextHeight(text));
    canvas->GetBrush()->SetColor(Graphics::clWhite);
    canvas->FillRect({0, 0, bitmap.GetWidth(), bitmap.GetHeight()});
    canvas->TextOut(0, 0, text);
    return QvTest::PixelArt(bitmap);
}

TEST(FontFile, ABitmapFontIsDrawnAtItsOwnSizeWhateverTheHeight)
{
    // Seven rows of twelve pixels, six columns for each of the two characters.
    const std::string hi =
        "k...k...k...\n"
        "k...k.......\n"
        "k...k..kk...\n"
        "kkkkk...k...\n"
        "k...k...k...\n"
        "k...k...k...\n"
        "k...k..kkk..\n";
    // At 96 pixels per inch these sizes ask for about 11 and 53 pixels, yet both must give the
    // same seven rows.
    for (const int size : {8, 40}) {
        Graphics::TFont font;
        font.SetFileName(BitmapFont);
        font.SetSize(size);
        EXPECT_EQ(Drawn(font, "Hi"), hi) << size << " points";
    }
}

TEST(FontFile, AFileThatIsNoFontIsRefusedWhenNamed)
{
    Graphics::TFont font;
    // The file is examined when it is named, not at the first drawing. One that exists but is no
    // font and one that is absent raise different exceptions.
    EXPECT_THROW(font.SetFileName(std::string(QV_SOURCE_DIR) + "/tests/fonts/fonts.conf"), Sysutils::EInvalidGraphic);
    EXPECT_THROW(font.SetFileName(std::string(QV_SOURCE_DIR) + "/tests/fonts/absent.ttf"), Sysutils::EFOpenError);
    EXPECT_EQ(font.GetFileName(), "") << "a refused file is not kept";
    font.SetFileName(BitmapFont);
    // Assign carries the file name over too.
    Graphics::TFont copy;
    copy.Assign(&font);
    EXPECT_EQ(copy.GetFileName(), BitmapFont);
}

}  // namespace
