// Text on a canvas: what TextOut inks, in which colour, and the box TextWidth and TextHeight measure.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <Golden.hpp>
#include <quorventa/Graphics.hpp>

#include "Golden.hpp"

namespace {

using Classes::TRect;
using Graphics::TBitmap;
using Graphics::TColor;
using System::AnsiString;
using QvTest::PixelsOf;

// The background of both picture kinds used here. Ink is found by comparing with this value, so
// text drawn in white would count as no ink.
constexpr std::uint32_t White = 0xFFFFFF;

struct TFontSpec {
    int Height;
    Graphics::TFontStyles Style;
    const char* Name;
};

std::ostream& operator<<(std::ostream& out, const TFontSpec& spec)
{
    return out << spec.Name << " height " << spec.Height << " style " << spec.Style;
}

// Black is the default because several tests compare pixels with 0.
void Apply(const TFontSpec& spec, Graphics::TFont& font, TColor color = Graphics::clBlack)
{
    font.SetName(spec.Name);
    font.SetHeight(spec.Height);
    font.SetStyle(spec.Style);
    font.SetColor(color);
}

// Negative heights give the em size and positive ones the height of the whole line; zero asks for
// the default size.
const TFontSpec DefaultFont{-11, 0, "Sans"};
const TFontSpec BoldFont{-16, Graphics::fsBold, "Sans"};
// A family without bold or italic faces, so both are made from its outlines.
const TFontSpec SyntheticItalic{-16, Graphics::fsItalic, "DejaVu Math TeX Gyre"};
const TFontSpec SyntheticBold{-16, Graphics::fsBold, "DejaVu Math TeX Gyre"};

// A canvas over its own rows, wider than the picture so that writes beside a row show, and that
// records what it is told changed.
class TRecordingCanvas : public Graphics::TCanvas {
public:
    // Differs from White and from black, so text written past a row's end changes it visibly.
    static constexpr std::uint32_t Guard = 0xDEADBEEF;

    // All cells start white, then the last two of each row become guards. With width 12 the stride
    // is 14, and row y has its guards at y * 14 + 12 and y * 14 + 13. A canvas of 0 by 0 has no
    // cells and serves for measuring only.
    TRecordingCanvas(int width, int height)
        : width_(width), height_(height), stride_(width + 2), pixels_(static_cast<std::size_t>(stride_) * height, White)
    {
        for (int y = 0; y < height; ++y) std::fill_n(&pixels_[y * stride_ + width], 2, Guard);
    }

    // The width given leaves the guards out while the stride counts them. A write one or two
    // pixels past a row's end hits that row's guards, and one as far left of a row hits those of
    // the row above.
    Graphics::TPixelBuffer Target() override { return {pixels_.data(), width_, height_, stride_}; }
    // Unchecked: x may go up to width_ + 1, which is how GuardsIntact reads the guards.
    std::uint32_t At(int x, int y) const { return pixels_[y * stride_ + x]; }
    bool GuardsIntact() const
    {
        for (int y = 0; y < height_; ++y)
            if (At(width_, y) != Guard || At(width_ + 1, y) != Guard) return false;
        return true;
    }
    // One entry for each call of Changed, in order, so a test can check the number of reports as
    // well as their areas.
    std::vector<TRect> ChangedAreas;

protected:
    void Changed(const TRect& area) override { ChangedAreas.push_back(area); }

private:
    int width_;
    int height_;
    // Must stay declared before pixels_, whose initialiser reads it.
    int stride_;
    std::vector<std::uint32_t> pixels_;
};

// The text drawn at (0, 0) on a white bitmap of exactly its measured size.
std::unique_ptr<TBitmap> Rendered(const TFontSpec& spec, const AnsiString& text, TColor color = Graphics::clBlack)
{
    auto bitmap = std::make_unique<TBitmap>();
    Graphics::TCanvas* canvas = bitmap->GetCanvas();
    // The font has to be set before measuring, since the bitmap's size comes from the extent of
    // the text in that font.
    Apply(spec, *canvas->GetFont(), color);
    bitmap->SetSize(canvas->TextWidth(text), canvas->TextHeight(text));
    canvas->TextOut(0, 0, text);
    return bitmap;
}

// Smallest rectangle holding every pixel that is not white; all zero when there is none.
template <typename Pixel>
TRect InkBox(int width, int height, Pixel pixel)
{
    // Starts inside out, so that the first pixel of ink sets all four sides. In a 4 x 4 picture
    // with ink only at (2, 1), the box goes from (4, 4, 0, 0) to (2, 1, 3, 2); right and bottom
    // are exclusive.
    TRect box{width, height, 0, 0};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (pixel(x, y) != White)
                box = Classes::Rect(std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x + 1),
                                    std::max(box.Bottom, y + 1));
    // Without ink the box is still inside out, and is replaced by the zero rectangle.
    return box.IsEmpty() ? TRect{} : box;
}

TRect InkBox(TBitmap& bitmap)
{
    return InkBox(bitmap.GetWidth(), bitmap.GetHeight(), [&](int x, int y) { return bitmap.ScanLine(y)[x]; });
}

TRect InkBox(const TRecordingCanvas& canvas, int width, int height)
{
    return InkBox(width, height, [&](int x, int y) { return canvas.At(x, y); });
}

int TextWidth(const TFontSpec& spec, const AnsiString& text)
{
    TBitmap bitmap;
    Apply(spec, *bitmap.GetCanvas()->GetFont());
    return bitmap.GetCanvas()->TextWidth(text);
}

int TextHeight(const TFontSpec& spec)
{
    // Measures the empty text, which relies on the height depending on the font alone; TextBoxTest
    // checks that against the height of each of its texts.
    TBitmap bitmap;
    Apply(spec, *bitmap.GetCanvas()->GetFont());
    return bitmap.GetCanvas()->TextHeight("");
}

AnsiString AllCharacters()
{
    std::string text;
    // The counter is an int because an unsigned char could never exceed 0xFF and the loop would
    // not end. Starting at 0x20 keeps NUL out, so the text survives being passed on as a C string.
    for (int code = 0x20; code <= 0xFF; ++code) text += static_cast<char>(code);
    return text;
}

TEST(TextTest, DefaultFontMatchesGolden)
{
    TBitmap bitmap;
    Graphics::TCanvas* canvas = bitmap.GetCanvas();
    // Only the colour is set, so the picture also pins the name, height and style that a new
    // canvas font starts with.
    canvas->GetFont()->SetColor(Graphics::clBlack);
    bitmap.SetSize(canvas->TextWidth("Ab1"), canvas->TextHeight("Ab1"));
    canvas->TextOut(0, 0, "Ab1");
    EXPECT_TRUE(QvTest::MatchesGolden(bitmap, QV_TEXT_GOLDEN "/default-Ab1.png"));
}

TEST(TextTest, BoldTwelvePointMatchesGolden)
{
    TBitmap bitmap;
    Graphics::TFont* font = bitmap.GetCanvas()->GetFont();
    // Goes through the font's SetSize where Apply uses SetHeight, so the picture also pins how a
    // size becomes a height in pixels.
    font->SetSize(12);
    font->SetStyle(Graphics::fsBold);
    font->SetColor(Graphics::clBlack);
    bitmap.SetSize(bitmap.GetCanvas()->TextWidth("Ab1"), bitmap.GetCanvas()->TextHeight("Ab1"));
    bitmap.GetCanvas()->TextOut(0, 0, "Ab1");
    EXPECT_TRUE(QvTest::MatchesGolden(bitmap, QV_TEXT_GOLDEN "/bold12-Ab1.png"));
}

TEST(TextTest, UnderlineAndStrikeOutRunAcrossTheText)
{
    const TFontSpec ruled{-11, Graphics::fsUnderline | Graphics::fsStrikeOut, "Sans"};
    EXPECT_TRUE(QvTest::MatchesGolden(*Rendered(ruled, "Ab"), QV_TEXT_GOLDEN "/underline-strikeout-Ab.png"));
}

TEST(TextTest, SyntheticStylesMatchGolden)
{
    EXPECT_TRUE(QvTest::MatchesGolden(*Rendered(SyntheticBold, "Ab"), QV_TEXT_GOLDEN "/synthetic-bold-Ab.png"));
    EXPECT_TRUE(QvTest::MatchesGolden(*Rendered(SyntheticItalic, "jf"), QV_TEXT_GOLDEN "/synthetic-italic-jf.png"));
}

struct TMeasureCase {
    TFontSpec Font;
    const char* Text;
};

std::ostream& operator<<(std::ostream& out, const TMeasureCase& c)
{
    out << c.Font << " '";
    // Shows at most 16 bytes, with those outside printable ASCII in hexadecimal: byte 0xC5 appears
    // as \xc5. The stream goes back to decimal after each, or the numbers printed later would come
    // out in hexadecimal.
    for (const char* p = c.Text; *p && p - c.Text < 16; ++p) {
        const auto code = static_cast<unsigned char>(*p);
        if (code >= 0x20 && code < 0x7F)
            out << *p;
        else
            out << "\\x" << std::hex << unsigned{code} << std::dec;
    }
    return out << (std::strlen(c.Text) > 16 ? "...'" : "'");
}

class TextBoxTest : public testing::TestWithParam<TMeasureCase> {};

// Every pixel of ink lies inside (0, 0, TextWidth, TextHeight) from where TextOut starts; the
// width reaches no further than the ink or the pen's advance, whichever ends last, and starts no
// earlier than the ink or the pen, whichever starts first. A space has no ink, so a text whose
// ink stays within the pen's run measures exactly a space less than the text with a space added,
// and twice itself doubled.
TEST_P(TextBoxTest, InkLiesInTheMeasuredBoxWhichIsTightForTheWidth)
{
    const TMeasureCase& c = GetParam();
    const AnsiString text = c.Text;
    const int width = TextWidth(c.Font, text);
    const int height = TextHeight(c.Font);
    // Room on all four sides, so that ink outside the measured box lands on the canvas and fails
    // the checks below instead of being clipped away.
    const int margin = height;
    TRecordingCanvas canvas(width + 2 * margin, height + 2 * margin);
    Apply(c.Font, *canvas.GetFont());
    canvas.TextOut(margin, margin, text);
    const TRect ink = InkBox(canvas, width + 2 * margin, height + 2 * margin);

    const int space = TextWidth(c.Font, " ");
    // Tells whether the pen or the ink sets the right edge. Say a space is 4 wide and the pen
    // advances 20: if the ink ends at 22, the width is 22 but the text with a space measures 24,
    // not 26, so this is false and the ink must touch the right edge.
    const bool penEndsLast = TextWidth(c.Font, text + " ") == width + space;
    const bool penStartsFirst = TextWidth(c.Font, " " + text) == space + width;
    if (!ink.IsEmpty()) {
        EXPECT_GE(ink.Left, margin);
        EXPECT_GE(ink.Top, margin);
        EXPECT_LE(ink.Right, margin + width);
        EXPECT_LE(ink.Bottom, margin + height);
        EXPECT_TRUE(penEndsLast || ink.Right == margin + width) << "ink ends at " << ink.Right - margin;
        EXPECT_TRUE(penStartsFirst || ink.Left == margin) << "ink starts at " << ink.Left - margin;
        // Doubling is exact only when no ink overhangs at either end; otherwise the overhang
        // between the two copies would be counted once too often.
        if (penEndsLast && penStartsFirst) {
            EXPECT_EQ(2 * width, TextWidth(c.Font, text + text)) << "no padding";
        }
    } else {
        // With no ink, the pen alone decides the width.
        EXPECT_TRUE(penEndsLast && penStartsFirst);
    }
    EXPECT_EQ(height, canvas.TextHeight(text));
    EXPECT_EQ(Classes::Point(width, height), canvas.TextExtent(text));
}

std::vector<TMeasureCase> MeasureCases()
{
    const TFontSpec fonts[] = {
        DefaultFont,     BoldFont,       {-16, Graphics::fsItalic, "Sans"},
        SyntheticItalic, SyntheticBold,  {-11, Graphics::fsUnderline | Graphics::fsStrikeOut, "Sans"},
        {-5, 0, "Sans"}, {20, 0, "Sans"}};
    // Static because the cases keep only a pointer to the characters, which must still exist when
    // the tests run.
    static const std::string all = AllCharacters().str();
    const char* texts[] = {"", " ", "\x81", "Ab1", "j", "f", "jf", "Wy", "...", "\xC5\xC9\xC7_", "a b ", all.c_str()};
    // Each of the 8 fonts meets each of the 12 texts, 96 cases in all.
    std::vector<TMeasureCase> cases;
    for (const TFontSpec& font : fonts)
        for (const char* text : texts) cases.push_back({font, text});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Fonts, TextBoxTest, testing::ValuesIn(MeasureCases()));

class TextInkTest : public testing::TestWithParam<TMeasureCase> {};

// Bit for pixel, the ink is what TextOut draws at (0, 0) on a picture of the text's extent.
TEST_P(TextInkTest, BitsAreTheInkThatTextOutDraws)
{
    const TMeasureCase& c = GetParam();
    const auto picture = Rendered(c.Font, c.Text);
    // Never given a size: TextInk has to work from the font and the text alone, without pixels to
    // draw on.
    TBitmap empty;
    Apply(c.Font, *empty.GetCanvas()->GetFont());
    const Graphics::TTextInk ink = empty.GetCanvas()->TextInk(c.Text);
    ASSERT_EQ(ink.Width, picture->GetWidth());
    ASSERT_EQ(ink.Height, picture->GetHeight());
    // Rounded up to whole words: widths 0, 64 and 65 take 0, 1 and 2 words.
    ASSERT_EQ(ink.WordsPerRow, (ink.Width + 63) / 64);
    for (int y = 0; y < ink.Height; ++y)
        for (int x = 0; x < ink.Width; ++x)
            ASSERT_EQ(ink.At(x, y), picture->ScanLine(y)[x] != White) << "pixel " << x << ", " << y;
    // The lowest bit of a word is its leftmost pixel, so the unused bits are the high ones. At
    // width 70 the second word holds 6 pixels, and shifting it right by 6 must leave 0. Multiples
    // of 64 are skipped: they have no spare bits, and width 0 has no last word.
    for (int y = 0; y < ink.Height && ink.Width % 64 != 0; ++y)
        EXPECT_EQ(ink.Row(y)[ink.WordsPerRow - 1] >> (ink.Width % 64), 0u) << "bits past the width, row " << y;
}

// Besides the measured cases, glyphs wider than a word of bits, and a line long enough that
// glyphs straddle many words.
std::vector<TMeasureCase> InkCases()
{
    std::vector<TMeasureCase> cases = MeasureCases();
    cases.push_back({{-120, 0, "Sans"}, "W@m"});
    cases.push_back({{-90, Graphics::fsItalic | Graphics::fsUnderline, "Sans"}, "Wj"});
    cases.push_back({DefaultFont, "The quick brown fox jumps over the lazy dog 0123456789 times"});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Fonts, TextInkTest, testing::ValuesIn(InkCases()));

TEST(TextTest, InkIsExactBlackAndEverythingElseStaysWhite)
{
    for (const TFontSpec& spec : {DefaultFont, BoldFont, SyntheticItalic, SyntheticBold}) {
        const auto bitmap = Rendered(spec, AllCharacters());
        const std::vector<std::uint32_t> pixels = PixelsOf(*bitmap);
        EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](std::uint32_t p) { return p == 0 || p == White; }))
            << spec;
        // Keeps an all-white picture from passing the check above.
        EXPECT_GT(std::count(pixels.begin(), pixels.end(), 0u), bitmap->GetWidth()) << spec;
    }
}

TEST(TextTest, ColourChangesTheInkNotItsPattern)
{
    for (const TFontSpec& spec : {DefaultFont, SyntheticBold}) {
        std::vector<std::uint32_t> red = PixelsOf(*Rendered(spec, "Ab1 jf", Graphics::clRed));
        const std::vector<std::uint32_t> black = PixelsOf(*Rendered(spec, "Ab1 jf"));
        // Once red is turned into black, the pictures must agree pixel for pixel. ColorToRGB must
        // give the value as the pixels hold it, or nothing would be replaced and the comparison
        // would fail.
        std::replace(red.begin(), red.end(), Graphics::ColorToRGB(Graphics::clRed), 0u);
        EXPECT_EQ(black, red) << spec;
    }
}

TEST(TextTest, BytesAreReadAsWindows1252)
{
    const auto accented = Rendered(DefaultFont, "\xE9");
    const auto plain = Rendered(DefaultFont, "e");
    EXPECT_EQ(plain->GetWidth(), accented->GetWidth());
    // Rows count downwards, so a smaller Top is higher up.
    EXPECT_LT(InkBox(*accented).Top, InkBox(*plain).Top) << "the accent has ink above the x-height";
    EXPECT_EQ(PixelsOf(*accented), PixelsOf(*Rendered(DefaultFont, System::Utf8ToAnsi("\xC3\xA9"))));
    // In Windows-1252, 0x80 is the euro sign, while in Latin-1 it is a control code, so this pair
    // tells the two apart.
    EXPECT_EQ(PixelsOf(*Rendered(DefaultFont, "\x80")),
              PixelsOf(*Rendered(DefaultFont, System::Utf8ToAnsi("\xE2\x82\xAC"))));
}

TEST(TextTest, UndefinedCodesDrawNothingAndTakeNoRoom)
{
    // The literal is split before the b because a hexadecimal escape takes in every hex digit that
    // follows, and b is one.
    EXPECT_EQ(PixelsOf(*Rendered(DefaultFont, "ab")), PixelsOf(*Rendered(DefaultFont,
                                                                         "a\x81\x8D\x8F\x90\x9D"
                                                                         "b")));
    EXPECT_EQ(0, TextWidth(DefaultFont, "\x81"));
}

TEST(TextTest, AnUnknownNameGetsTheBestMatch)
{
    EXPECT_EQ(PixelsOf(*Rendered(DefaultFont, "Ab1")), PixelsOf(*Rendered({-11, 0, "No Such Face Anywhere"}, "Ab1")));
    EXPECT_EQ(PixelsOf(*Rendered(DefaultFont, "Ab1")), PixelsOf(*Rendered({-11, 0, ""}, "Ab1")));
}

TEST(TextTest, HeightZeroIsTheDefaultSize)
{
    EXPECT_EQ(PixelsOf(*Rendered(DefaultFont, "Ab1")), PixelsOf(*Rendered({0, 0, "Sans"}, "Ab1")));
}

TEST(TextTest, APositiveHeightIsTheCellHeight)
{
    for (const int em : {6, 8, 11, 16, 24, 40}) {
        // Takes the line height that an em size gives and asks for it as a cell height, which must
        // lead back to the same line height.
        const int line = TextHeight({-em, 0, "Sans"});
        EXPECT_EQ(line, TextHeight({line, 0, "Sans"})) << "em " << em;
    }
    // Here the cell heights are not taken from a measured font, so the line may come out shorter
    // than asked, but not taller.
    for (int cell = 8; cell <= 30; ++cell) EXPECT_LE(TextHeight({cell, 0, "Sans"}), cell);
}

TEST(TextTest, EmptyTextHasTheLineHeightAndDrawsNothing)
{
    TRecordingCanvas canvas(4, 4);
    // The canvas font is left untouched, so this also requires it to measure like DefaultFont.
    EXPECT_EQ(Classes::Point(0, TextHeight(DefaultFont)), canvas.TextExtent(""));
    canvas.TextOut(0, 0, "");
    EXPECT_TRUE(canvas.ChangedAreas.empty());
    EXPECT_TRUE(InkBox(canvas, 4, 4).IsEmpty());
}

struct TPlacement {
    int X;
    int Y;
};

std::ostream& operator<<(std::ostream& out, const TPlacement& at) { return out << "at " << at.X << ", " << at.Y; }

class TextClipTest : public testing::TestWithParam<TPlacement> {};

// The canvas shows the window of the unclipped text that falls on it, and is told about the box
// of ink it got, and nothing else.
TEST_P(TextClipTest, TextIsClippedToTheCanvas)
{
    const TPlacement at = GetParam();
    const auto whole = Rendered(DefaultFont, "Ab1");
    constexpr int Width = 12;
    constexpr int Height = 9;
    TRecordingCanvas canvas(Width, Height);
    canvas.GetFont()->SetColor(Graphics::clBlack);
    canvas.TextOut(at.X, at.Y, "Ab1");
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            // Maps a canvas pixel back to the text's own picture: with the text at (5, 3), canvas
            // pixel (5, 3) shows text pixel (0, 0), and (4, 3) gives -1 and must be white. In 64
            // bits because 11 - (-2147483647) does not fit an int.
            const std::int64_t sx = std::int64_t{x} - at.X;
            const std::int64_t sy = std::int64_t{y} - at.Y;
            const bool inside = sx >= 0 && sy >= 0 && sx < whole->GetWidth() && sy < whole->GetHeight();
            ASSERT_EQ(inside ? whole->ScanLine(static_cast<int>(sy))[sx] : White, canvas.At(x, y))
                << "at " << x << ", " << y;
        }
    EXPECT_TRUE(canvas.GuardsIntact());
    const TRect ink = InkBox(canvas, Width, Height);
    // One report, tight around the ink left after clipping, or no report when none is left.
    const std::vector<TRect> expected = ink.IsEmpty() ? std::vector<TRect>{} : std::vector<TRect>{ink};
    EXPECT_EQ(expected, canvas.ChangedAreas);
}

// At (12, 0) and (0, 9) the text starts just past the right and the bottom edge of the 12 x 9
// canvas. The last placement brings the coordinates close to the limits of int.
INSTANTIATE_TEST_SUITE_P(Placements, TextClipTest,
                         testing::Values(TPlacement{0, 0}, TPlacement{-3, -2}, TPlacement{5, 3}, TPlacement{-20, 0},
                                         TPlacement{12, 0}, TPlacement{0, 9}, TPlacement{-2147483647, 2147483600}));

// Refused where it is set, so that no later drawing meets it.
TEST(TextTest, AnImpossibleHeightRaisesWhereItIsSetAndDrawsNothing)
{
    TRecordingCanvas canvas(4, 4);
    const int height = canvas.GetFont()->GetHeight();
    try {
        canvas.GetFont()->SetHeight(-5000);
        FAIL() << "no ERangeError";
    } catch (const Sysutils::ERangeError& error) {
        EXPECT_NE(std::string(error.what()).find("-5000"), std::string::npos) << error.what();
    }
    // The failed call must leave the earlier height in place.
    EXPECT_EQ(canvas.GetFont()->GetHeight(), height);
    EXPECT_TRUE(InkBox(canvas, 4, 4).IsEmpty());
    EXPECT_TRUE(canvas.ChangedAreas.empty());
}

TEST(TextTest, ThreadsShareTheFontsAndGetTheSameInk)
{
    // More fonts than the engine keeps, so that they are built, shared and dropped concurrently.
    std::vector<TFontSpec> fonts;
    // 12 heights from -30 to -19 in 2 styles make 24 fonts.
    for (int height = -30; height < -18; ++height)
        for (Graphics::TFontStyles style : {0u, unsigned{Graphics::fsBold}}) fonts.push_back({height, style, "Sans"});
    constexpr int ThreadCount = 6;
    const AnsiString text = "Qv 0\xE9";
    // Sized before the threads start, so that each appends to its own element and no lock is
    // needed.
    std::vector<std::vector<std::vector<std::uint32_t>>> seen(ThreadCount);
    std::vector<std::thread> threads;
    // The thread number is captured by value because the loop goes on changing t; everything
    // captured by reference outlives the threads, which are joined below.
    for (int t = 0; t < ThreadCount; ++t)
        threads.emplace_back([&, t] {
            for (std::size_t i = 0; i < fonts.size(); ++i) {
                // Each thread starts at another font and steps by 5. As 5 and 24 share no factor,
                // it meets every font once: thread 0 takes 0, 5, 10, 15, 20, 1 and so on. A font
                // count divisible by 5 would leave fonts out.
                const TFontSpec& spec = fonts[(i * 5 + t) % fonts.size()];
                Graphics::TFont font;
                Apply(spec, font);
                TRecordingCanvas canvas(0, 0);
                canvas.SetFont(&font);
                const Classes::TPoint size = canvas.TextExtent(text);
                TRecordingCanvas target(size.X, size.Y);
                target.SetFont(&font);
                target.TextOut(0, 0, text);
                std::vector<std::uint32_t> pixels;
                for (int y = 0; y < size.Y; ++y)
                    for (int x = 0; x < size.X; ++x) pixels.push_back(target.At(x, y));
                seen[t].push_back(std::move(pixels));
            }
        });
    // All threads must have ended before their results are read. The expected pictures are then
    // drawn on this thread alone, with the same index formula to pair them up.
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < ThreadCount; ++t)
        for (std::size_t i = 0; i < fonts.size(); ++i)
            EXPECT_EQ(PixelsOf(*Rendered(fonts[(i * 5 + t) % fonts.size()], text)), seen[t][i]) << "thread " << t;
}

}  // namespace
