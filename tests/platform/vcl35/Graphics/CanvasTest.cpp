// The canvas's pixel operations, checked pixel for pixel on tiny pictures.
#include <climits>
#include <vector>

#include <gtest/gtest.h>

#include <quorventa/Graphics.hpp>

#include "Golden.hpp"

namespace {

using Classes::Rect;
using Classes::TRect;
using Graphics::TBitmap;
using Graphics::TColor;
using QvTest::PaintArt;
using QvTest::PixelArt;

// Returns the reference it was given, not a copy, so the picture must outlive any use of the
// result.
TBitmap& Painted(TBitmap& picture, const std::string& art)
{
    PaintArt(picture, art);
    return picture;
}

// A canvas over a picture that records what each operation reports as changed.
class TRecordingCanvas : public Graphics::TCanvas {
public:
    explicit TRecordingCanvas(TBitmap& picture) : picture_(picture) {}
    // The buffer is asked of the picture on each call and not kept here, so an operation works on
    // the pixels the picture has at that moment.
    Graphics::TPixelBuffer Target() override { return picture_.Pixels(); }
    // Areas in the order they were reported. Nothing clears the list, so each check starts with a
    // canvas of its own.
    std::vector<TRect> Changes;

protected:
    void Changed(const TRect& area) override { Changes.push_back(area); }

private:
    // Not owned: the picture must be declared before the canvas so that it is destroyed after it.
    TBitmap& picture_;
};

struct TFillCase {
    const char* Name;
    TRect Area;
    TColor Color;
    Graphics::TBrushStyle Style;
    // One character per pixel and a newline after each row. A dot is a pixel of a freshly sized
    // picture, which reads back as white.
    const char* Expected;
};

class FillRectTest : public testing::TestWithParam<TFillCase> {};

TEST_P(FillRectTest, FillsTheClippedRectangleWithTheBrushColour)
{
    const TFillCase& c = GetParam();
    TBitmap picture;
    picture.SetSize(4, 3);
    TRecordingCanvas canvas(picture);
    canvas.GetBrush()->SetColor(c.Color);
    canvas.GetBrush()->SetStyle(c.Style);
    canvas.FillRect(c.Area);
    EXPECT_EQ(PixelArt(picture), c.Expected);
    // Derives the expected number of reports from the art: the literal is an untouched 4 by 3
    // picture, so a case expecting it must report nothing, and any other case exactly one change.
    // A case that filled with white would break this rule, as its art would look untouched.
    const bool drew = std::string(c.Expected) != "....\n....\n....\n";
    EXPECT_EQ(canvas.Changes.size(), drew ? 1u : 0u);
}

// Right and bottom edges are exclusive: Rect(1, 0, 3, 2) fills columns 1 and 2 of rows 0 and 1. An
// inverted rectangle is empty and is not turned round: with its edges swapped, Rect(3, 2, 1, 0)
// would be the area of the first case, yet nothing may be drawn.
INSTANTIATE_TEST_SUITE_P(
    Cases, FillRectTest,
    testing::Values(
        TFillCase{"Inside", Rect(1, 0, 3, 2), Graphics::clRed, Graphics::bsSolid, ".RR.\n.RR.\n....\n"},
        TFillCase{"ClippedTopLeft", Rect(-5, -5, 1, 1), Graphics::clRed, Graphics::bsSolid, "R...\n....\n....\n"},
        TFillCase{"ClippedBottomRight", Rect(3, 2, 99, 99), Graphics::clRed, Graphics::bsSolid, "....\n....\n...R\n"},
        TFillCase{"RightAndBottomExclusive", Rect(0, 0, 4, 3), Graphics::clBlue, Graphics::bsSolid,
                  "BBBB\nBBBB\nBBBB\n"},
        TFillCase{"EmptyRect", Rect(2, 1, 2, 3), Graphics::clRed, Graphics::bsSolid, "....\n....\n....\n"},
        TFillCase{"InvertedRect", Rect(3, 2, 1, 0), Graphics::clRed, Graphics::bsSolid, "....\n....\n....\n"},
        TFillCase{"Outside", Rect(4, 0, 9, 3), Graphics::clRed, Graphics::bsSolid, "....\n....\n....\n"},
        TFillCase{"SystemColour", Rect(0, 1, 2, 2), Graphics::clWindowText, Graphics::bsSolid, "....\nkk..\n....\n"},
        TFillCase{"ClearBrush", Rect(0, 0, 4, 3), Graphics::clRed, Graphics::bsClear, "....\n....\n....\n"}),
    [](const auto& test) { return test.param.Name; });

TEST(CanvasTest, FillRectReportsTheClippedArea)
{
    TBitmap picture;
    picture.SetSize(4, 3);
    TRecordingCanvas canvas(picture);
    // Clipped to the 4 by 3 picture, left -1 becomes 0 and right 9 becomes 4, while rows 1 to 2
    // stay. The brush is left alone because only the reported area matters here.
    canvas.FillRect(Rect(-1, 1, 9, 2));
    EXPECT_EQ(canvas.Changes, std::vector<TRect>{Rect(0, 1, 4, 2)});
}

TEST(CanvasTest, FillRectWithAColourThatHasNoRgbValueRaisesAndDrawsNothing)
{
    TBitmap picture;
    picture.SetSize(2, 1);
    picture.GetCanvas()->GetBrush()->SetColor(Graphics::clNone);
    EXPECT_THROW(picture.GetCanvas()->FillRect(Rect(0, 0, 2, 1)), Sysutils::EConvertError);
    // The colour has to be resolved before the first pixel is written, or the failed fill would
    // leave marks.
    EXPECT_EQ(PixelArt(picture), "..\n");
}

TEST(CanvasTest, DrawingOnAnEmptyTargetDoesNothing)
{
    TBitmap target;
    target.SetWidth(3);  // 3 x 0: no pixels
    TBitmap picture;
    Painted(picture, "R\n");
    TRecordingCanvas canvas(target);
    canvas.FillRect(Rect(0, 0, 3, 3));
    canvas.Draw(0, 0, &picture);
    canvas.SetPixel(0, 0, Graphics::clRed);
    // With no rows every coordinate lies outside, so even (0, 0) reads as clNone, the answer for a
    // pixel that does not exist.
    EXPECT_EQ(canvas.GetPixel(0, 0), Graphics::clNone);
    EXPECT_TRUE(canvas.Changes.empty());
}

// Auto turns transparency on without naming a colour, so the bottom-left pixel decides. FixedRed
// names red instead. FixedWithSwitchOff names red but leaves transparency off, which must draw
// every pixel.
enum class TTransparency { Off, Auto, FixedRed, FixedWithSwitchOff };

struct TDrawCase {
    const char* Name;
    int X;
    int Y;
    TTransparency Transparency;
    const char* Expected;
    // The clipped rectangle in target coordinates, not the box of the pixels that really changed.
    // At (-1, -1) the sprite shows only R and G of its lower row; G is transparent and only one
    // pixel changes, but the report is two wide.
    TRect Changed;  // all zero when nothing may be drawn
};

// Bottom-left is lime, the automatic transparent colour.
constexpr const char* Sprite = "RBR\nGRG\n";

class DrawTest : public testing::TestWithParam<TDrawCase> {};

TEST_P(DrawTest, DrawsThePictureAtItsOwnSizeClippedAndHonouringTransparency)
{
    const TDrawCase& c = GetParam();
    TBitmap sprite;
    PaintArt(sprite, Sprite);
    sprite.SetTransparent(c.Transparency != TTransparency::Off && c.Transparency != TTransparency::FixedWithSwitchOff);
    // The colour is set after the switch, so the switch-off case also shows that naming a colour
    // does not turn transparency on.
    if (c.Transparency == TTransparency::FixedRed || c.Transparency == TTransparency::FixedWithSwitchOff)
        sprite.SetTransparentColor(Graphics::clRed);
    TBitmap target;
    // The target is filled with a colour the sprite lacks, so a skipped pixel can be told from a
    // drawn one.
    PaintArt(target, "kkkk\nkkkk\nkkkk\n");
    TRecordingCanvas canvas(target);
    canvas.Draw(c.X, c.Y, &sprite);
    EXPECT_EQ(PixelArt(target), c.Expected);
    EXPECT_EQ(canvas.Changes, c.Changed.IsEmpty() ? std::vector<TRect>{} : std::vector<TRect>{c.Changed});
    EXPECT_EQ(PixelArt(sprite), Sprite);
}

// In TransparentAutomatic the lower row GRG loses both limes and leaves "kkRk". The far cases
// guard the clipping arithmetic: INT_MAX - 1 plus the sprite's width of 3 does not fit in an int,
// and neither does INT_MIN negated.
INSTANTIATE_TEST_SUITE_P(
    Cases, DrawTest,
    testing::Values(
        TDrawCase{"Opaque", 1, 1, TTransparency::Off, "kkkk\nkRBR\nkGRG\n", Rect(1, 1, 4, 3)},
        TDrawCase{"TransparentAutomatic", 1, 1, TTransparency::Auto, "kkkk\nkRBR\nkkRk\n", Rect(1, 1, 4, 3)},
        TDrawCase{"TransparentFixed", 1, 1, TTransparency::FixedRed, "kkkk\nkkBk\nkGkG\n", Rect(1, 1, 4, 3)},
        TDrawCase{"FixedColourWithSwitchOff", 0, 0, TTransparency::FixedWithSwitchOff, "RBRk\nGRGk\nkkkk\n",
                  Rect(0, 0, 3, 2)},
        TDrawCase{"ClippedLeft", -2, 0, TTransparency::Off, "Rkkk\nGkkk\nkkkk\n", Rect(0, 0, 1, 2)},
        TDrawCase{"ClippedTop", 0, -1, TTransparency::Off, "GRGk\nkkkk\nkkkk\n", Rect(0, 0, 3, 1)},
        TDrawCase{"ClippedRight", 2, 0, TTransparency::Off, "kkRB\nkkGR\nkkkk\n", Rect(2, 0, 4, 2)},
        TDrawCase{"ClippedBottom", 1, 2, TTransparency::Auto, "kkkk\nkkkk\nkRBR\n", Rect(1, 2, 4, 3)},
        TDrawCase{"ClippedTransparentAtTopLeft", -1, -1, TTransparency::Auto, "Rkkk\nkkkk\nkkkk\n", Rect(0, 0, 2, 1)},
        TDrawCase{"WhollyOutside", -3, 0, TTransparency::Off, "kkkk\nkkkk\nkkkk\n", TRect{}},
        TDrawCase{"FarOutsideWithoutOverflow", INT_MAX - 1, INT_MAX - 1, TTransparency::Off, "kkkk\nkkkk\nkkkk\n",
                  TRect{}},
        TDrawCase{"FarNegative", INT_MIN, INT_MIN, TTransparency::Off, "kkkk\nkkkk\nkkkk\n", TRect{}}),
    [](const auto& test) { return test.param.Name; });

TEST(CanvasTest, AnEmptyOrNullPictureDrawsNothing)
{
    TBitmap target;
    PaintArt(target, "kk\n");
    TRecordingCanvas canvas(target);
    TBitmap empty;
    // Only the width is set, so the picture is 5 by 0 and has no pixels to draw.
    empty.SetWidth(5);
    canvas.Draw(0, 0, &empty);
    canvas.Draw(0, 0, nullptr);
    EXPECT_EQ(PixelArt(target), "kk\n");
    EXPECT_TRUE(canvas.Changes.empty());
}

TEST(CanvasTest, APictureDrawnOntoItselfReadsItsPixelsAsTheyWereBefore)
{
    TBitmap picture;
    PaintArt(picture, "RGB.\n");
    // Copying in place from left to right would read pixels already overwritten and give "RRRR".
    // The last source pixel falls on column 4 and is clipped.
    picture.GetCanvas()->Draw(1, 0, &picture);
    EXPECT_EQ(PixelArt(picture), "RRGB\n");
}

struct TCopyCase {
    const char* Name;
    TRect Dest;
    TRect Source;
    const char* Expected;
};

constexpr const char* SourceArt = "RGBy\nammR\nkyGB\n";

// Clipping one rectangle must move the other by the same amount. For source (-1, -1, 1, 1) only
// pixel (0, 0) exists; it lies one right and one down from the corner, so it lands on (1, 1) of
// the target.
class CopyRectTest : public testing::TestWithParam<TCopyCase> {};

TEST_P(CopyRectTest, CopiesOnlyPixelsInsideBothCanvases)
{
    const TCopyCase& c = GetParam();
    TBitmap source;
    PaintArt(source, SourceArt);
    TBitmap target;
    target.SetSize(4, 3);
    target.GetCanvas()->CopyRect(c.Dest, source.GetCanvas(), c.Source);
    EXPECT_EQ(PixelArt(target), c.Expected);
    EXPECT_EQ(PixelArt(source), SourceArt);
}

// In OutsideBothOnOppositeSides the target cuts two columns on the left and the source two on the
// right of a copy only two wide. The remaining width is -2, which must count as nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, CopyRectTest,
    testing::Values(TCopyCase{"Inside", Rect(1, 1, 3, 3), Rect(0, 0, 2, 2), "....\n.RG.\n.am.\n"},
                    TCopyCase{"Whole", Rect(0, 0, 4, 3), Rect(0, 0, 4, 3), SourceArt},
                    TCopyCase{"PartlyOutsideTheSource", Rect(0, 0, 2, 2), Rect(-1, -1, 1, 1), "....\n.R..\n....\n"},
                    TCopyCase{"PartlyOutsideTheTarget", Rect(3, 2, 5, 4), Rect(1, 0, 3, 2), "....\n....\n...G\n"},
                    TCopyCase{"OutsideBothOnOppositeSides", Rect(-2, 0, 0, 1), Rect(4, 0, 6, 1), "....\n....\n....\n"},
                    TCopyCase{"Empty", Rect(1, 1, 1, 1), Rect(0, 0, 0, 0), "....\n....\n....\n"}),
    [](const auto& test) { return test.param.Name; });

TEST(CanvasTest, CopyRectWithinOneCanvasCopiesAsThroughATemporary)
{
    TBitmap picture;
    PaintArt(picture, "RGB\nyam\nkRG\n");
    Graphics::TCanvas* canvas = picture.GetCanvas();
    // The rectangles share pixel (1, 1). A copy in forward order would overwrite its 'a' with R
    // before reading it, and the last row would end in R.
    canvas->CopyRect(Rect(1, 1, 3, 3), canvas, Rect(0, 0, 2, 2));
    EXPECT_EQ(PixelArt(picture), "RGB\nyRG\nkya\n");
    // The same overlap the other way round, which a copy in backward order would spoil: (1, 1)
    // would be written before it is read for (0, 0). So no single fixed order passes both steps.
    canvas->CopyRect(Rect(0, 0, 2, 2), canvas, Rect(1, 1, 3, 3));
    EXPECT_EQ(PixelArt(picture), "RGB\nyaG\nkya\n");
}

TEST(CanvasTest, CopyRectBetweenRectanglesOfDifferentSizesRaisesNamingBoth)
{
    TBitmap source;
    PaintArt(source, "RG\n");
    TBitmap target;
    target.SetSize(2, 1);
    // Caught by hand because the message is examined too; it must show both rectangles with their
    // coordinates.
    try {
        target.GetCanvas()->CopyRect(Rect(0, 0, 2, 1), source.GetCanvas(), Rect(0, 0, 1, 1));
        FAIL() << "no exception";
    } catch (const Sysutils::EInvalidOperation& error) {
        EXPECT_NE(error.Message().find("(0, 0, 1, 1)"), std::string::npos) << error.Message();
        EXPECT_NE(error.Message().find("(0, 0, 2, 1)"), std::string::npos) << error.Message();
    }
    // The sizes are compared before anything is copied, so the target stays blank.
    EXPECT_EQ(PixelArt(target), "..\n");
}

TEST(CanvasTest, PixelsReadAndWriteInsideTheTargetOnly)
{
    TBitmap picture;
    picture.SetSize(2, 2);
    TRecordingCanvas canvas(picture);
    canvas.SetPixel(1, 0, Graphics::clRed);
    canvas.SetPixel(0, 1, Graphics::clWindowText);
    // This write and the next fall just outside the picture. They are ignored without an exception
    // and leave no entry in Changes.
    canvas.SetPixel(2, 0, Graphics::clBlue);
    canvas.SetPixel(-1, 1, Graphics::clBlue);
    EXPECT_EQ(PixelArt(picture), ".R\nk.\n");
    // The low byte of a colour is red, so pure red reads as 0x0000FF.
    EXPECT_EQ(canvas.GetPixel(1, 0), 0x0000FF);
    EXPECT_EQ(canvas.GetPixel(0, 0), 0xFFFFFF);
    EXPECT_EQ(canvas.GetPixel(2, 0), Graphics::clNone);
    EXPECT_EQ(canvas.GetPixel(0, -1), Graphics::clNone);
    // Each write inside is reported as a rectangle of one pixel, in call order.
    EXPECT_EQ(canvas.Changes, (std::vector<TRect>{Rect(1, 0, 2, 1), Rect(0, 1, 1, 2)}));
    EXPECT_EQ(canvas.GetClipRect(), Rect(0, 0, 2, 2));
}

}  // namespace
