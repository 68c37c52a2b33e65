// The built-in round LEDs: their exact pixels, their corners, their symmetry and their range.
#include <climits>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <quorventa/LedPictures.h>

#include "LedFixtures.hpp"

namespace {

using Graphics::TBitmap;
using Ledscroller::MakeRoundLeds;
using Ledscroller::TRoundLeds;
using testing::AllOf;
using testing::HasSubstr;
using testing::ThrowsMessage;

// Colours are written 0x00BBGGRR, so this is a bright red with 0x28 of green and blue. The unlit
// colour below has no green at all.
constexpr Graphics::TColor Lit = 0x002828FF;
constexpr Graphics::TColor Unlit = 0x00000050;
constexpr Graphics::TColor Board = 0x00202020;

// The lit LED beside the unlit one, as a person checks them by eye.
std::unique_ptr<TBitmap> SideBySide(const TRoundLeds& leds)
{
    // The lit picture's width serves for both, as MakeRoundLeds returns two square pictures of the
    // same diameter.
    const int side = leds.Lit->GetWidth();
    auto sheet = std::make_unique<TBitmap>();
    sheet->SetSize(2 * side, side);
    sheet->GetCanvas()->Draw(0, 0, leds.Lit.get());
    sheet->GetCanvas()->Draw(side, 0, leds.Unlit.get());
    return sheet;
}

class RoundLedsGolden : public testing::TestWithParam<int> {};

// The file name is made from the diameter, so each value in the list below needs a picture of its
// own, such as round-leds-4.png.
TEST_P(RoundLedsGolden, MatchesItsPicture)
{
    const int diameter = GetParam();
    const TRoundLeds leds = MakeRoundLeds(diameter, Lit, Unlit, Board);
    EXPECT_TRUE(QvTest::MatchesGolden(*SideBySide(leds), "package/round-leds-" + std::to_string(diameter) + ".png"));
}

INSTANTIATE_TEST_SUITE_P(Diameters, RoundLedsGolden, testing::Values(4, 9));

class RoundLedsShape : public testing::TestWithParam<int> {};

TEST_P(RoundLedsShape, CornersAreTheBoardAndTheCentreIsTheBody)
{
    const int diameter = GetParam();
    // A system colour, which the pictures hold as its RGB value.
    const TRoundLeds leds = MakeRoundLeds(diameter, Lit, Unlit, Graphics::clWindow);
    // The pixels are compared with the resolved colour, since the system colour's own value is a
    // code and not an RGB triple.
    const std::uint32_t board = Graphics::ColorToRGB(Graphics::clWindow);
    for (TBitmap* picture : {leds.Lit.get(), leds.Unlit.get()}) {
        ASSERT_EQ(picture->GetWidth(), diameter);
        ASSERT_EQ(picture->GetHeight(), diameter);
        for (const int y : {0, diameter - 1})
            for (const int x : {0, diameter - 1}) EXPECT_EQ(picture->ScanLine(y)[x], board) << x << ", " << y;
    }
    // For an odd diameter this is the exact centre, 2 for 5; for an even one it is the lower right
    // of the four central pixels, 2 for 4. Only the unlit LED is checked there, as the highlight
    // may change the lit one.
    const int middle = diameter / 2;
    EXPECT_EQ(leds.Unlit->ScanLine(middle)[middle], static_cast<std::uint32_t>(Unlit));
}

TEST_P(RoundLedsShape, UnlitIsSymmetricAndLitIsBrightestUpAndLeft)
{
    const int diameter = GetParam();
    const TRoundLeds leds = MakeRoundLeds(diameter, Lit, Unlit, Board);
    const TBitmap& unlit = *leds.Unlit;
    const int last = diameter - 1;
    for (int y = 0; y < diameter; ++y)
        for (int x = 0; x < diameter; ++x) {
            const std::uint32_t pixel = unlit.ScanLine(y)[x];
            // Three comparisons for each pixel: left with right, top with bottom, and rows with
            // columns. Together they give all eight symmetries of the square, so the quarter turns
            // need no check of their own.
            EXPECT_EQ(pixel, unlit.ScanLine(y)[last - x]) << x << ", " << y;
            EXPECT_EQ(pixel, unlit.ScanLine(last - y)[x]) << x << ", " << y;
            EXPECT_EQ(pixel, unlit.ScanLine(x)[y]) << x << ", " << y;
        }
    // Green is the channel that the highlight alone raises: more of it above the anti-diagonal.
    int upperLeft = 0;
    // Pixels on the anti-diagonal count for neither side. Both sums then cover the same number of
    // pixels, 6 each for a diameter of 4, and can be compared without an average.
    int lowerRight = 0;
    for (int y = 0; y < diameter; ++y)
        for (int x = 0; x < diameter; ++x) {
            // The shift binds tighter than the mask, so this takes the second lowest byte, which
            // is green.
            const int green = leds.Lit->ScanLine(y)[x] >> 8 & 0xFF;
            if (x + y < last) upperLeft += green;
            if (x + y > last) lowerRight += green;
        }
    EXPECT_GT(upperLeft, lowerRight);
}

INSTANTIATE_TEST_SUITE_P(Diameters, RoundLedsShape,
                         testing::Values(Ledscroller::MinRoundLedDiameter, 4, 5, 6, 7, 8, 16, 63,
                                         Ledscroller::MaxRoundLedDiameter));

TEST(RoundLeds, TheEdgeIsAntiAliased)
{
    // Row 7 of a 32-pixel disc meets the circle between x = 2.14 and 2.77: board, about half, body.
    const TRoundLeds leds = MakeRoundLeds(32, Graphics::clWhite, Graphics::clWhite, Graphics::clBlack);
    // White on black makes each channel a direct measure of coverage. The circle has its centre at
    // 16 and a radius of 16; at y = 7 its edge lies at 16 - sqrt(256 - 81) = 2.77 and at y = 8 at
    // 16 - sqrt(256 - 64) = 2.14. So pixel 1 is wholly outside, pixel 3 wholly inside, and pixel 2
    // is cut; the bounds accept a quarter to three quarters.
    const std::uint32_t* const row = leds.Unlit->ScanLine(7);
    EXPECT_EQ(row[1], 0u);
    EXPECT_GT(row[2] & 0xFF, 0x40u);
    EXPECT_LT(row[2] & 0xFF, 0xC0u);
    EXPECT_EQ(row[3], 0x00FFFFFFu);
}

TEST(RoundLeds, DrawnWholeOrTransparentTheyMakeTheSameBoard)
{
    const TRoundLeds leds = MakeRoundLeds(5, Lit, Unlit, Board);
    std::string strips[2];
    for (const bool transparent : {false, true}) {
        Ledscroller::TLedScroller scroller(nullptr);
        // The board's colour must be the one the LEDs were made with. Their corners then look the
        // same whether they are copied or left out.
        scroller.SetColor(Board);
        scroller.SetBounds(0, 0, 60, 30);
        scroller.SetImageLedOn(leds.Lit.get());
        scroller.SetImageLedOff(leds.Unlit.get());
        scroller.SetTransparentBitmaps(transparent);
        scroller.SetText("Hi");
        const TBitmap& strip = *scroller.GetScrollBitmap();
        // Without this, two empty strips would compare as equal and the test would prove nothing.
        ASSERT_FALSE(strip.GetEmpty());
        for (int y = 0; y < strip.GetHeight(); ++y)
            strips[transparent].append(reinterpret_cast<const char*>(strip.ScanLine(y)),
                                       sizeof(std::uint32_t) * strip.GetWidth());
    }
    EXPECT_EQ(strips[0], strips[1]);
}

TEST(RoundLeds, ADiameterOutsideTheRangeIsRefusedNamingIt)
{
    // 2 and 257 lie just outside the range; the extreme values must be refused before any size is
    // computed from them, as doubling either would overflow.
    for (const int diameter : {INT_MIN, -1, 0, 2, 257, INT_MAX}) {
        const std::string value = std::to_string(diameter);
        EXPECT_THAT([&] { MakeRoundLeds(diameter, Lit, Unlit, Board); },
                    ThrowsMessage<Sysutils::ERangeError>(AllOf(HasSubstr(value), HasSubstr("3..256"))))
            << diameter;
    }
}

}  // namespace
