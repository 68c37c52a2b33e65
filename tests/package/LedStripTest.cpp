// The LED strip: pitch, lead-in, widths, and the exact pixels of strips built from tiny pictures.
#include <limits>

#include <gtest/gtest.h>

#include "LedFixtures.hpp"

namespace {

using Graphics::TBitmap;
using Ledscroller::TLedScroller;
using QvTest::Art;
using QvTest::Picture;
using QvTest::TExpectedStrip;

constexpr Graphics::TColor Green = 0x00008000;
// Strip pixels hold red in the lowest byte, the same layout as TColor, so a ScanLine value can be
// compared with a colour constant directly.
constexpr std::uint32_t LitRed = 0x000000FF;

// The text picture the control draws its glyphs from: which pixels are exact black.
std::unique_ptr<TBitmap> TextPicture(const Graphics::TFont& font, const System::AnsiString& text)
{
    auto picture = std::make_unique<TBitmap>();
    Graphics::TCanvas* canvas = picture->GetCanvas();
    // The font is assigned before anything is measured, since TextWidth and TextHeight depend on
    // it. Black goes on this canvas's own font, so the control's font keeps its colour.
    canvas->GetFont()->Assign(&font);
    canvas->GetFont()->SetColor(Graphics::clBlack);
    // The picture gets its size before the text is drawn, so that TextOut has pixels to draw on.
    picture->SetSize(canvas->TextWidth(text), canvas->TextHeight(text));
    canvas->TextOut(0, 0, text);
    return picture;
}

// Lit cells in drawing order: column by column from the left, each from the top.
std::vector<std::pair<int, int>> FontCells(const TBitmap& text, int start, int cellWidth, int cellHeight)
{
    std::vector<std::pair<int, int>> cells;
    // The order matters where a lit picture is larger than the pitch: later LEDs cover earlier
    // ones. Each black text pixel becomes one cell. With start 105 and cells 7 x 1, the pixel at
    // (2, 3) gives the cell at (119, 3).
    for (int x = 0; x < text.GetWidth(); ++x)
        for (int y = 0; y < text.GetHeight(); ++y)
            if (text.ScanLine(y)[x] == 0) cells.emplace_back(start + x * cellWidth, y * cellHeight);
    return cells;
}

// Declared ahead of its body because the pixel tests use it, while the body needs GlyphLit and the
// sheet constants further down.
std::vector<std::pair<int, int>> DotCells(const std::string& text, int start, int cellWidth, int cellHeight);

// Columns form the outer loop, so the result is the leftmost match in any row, not the first match
// in the top row. It is -1 when no pixel has exactly this value.
int FirstColumnWithColor(TBitmap& strip, std::uint32_t color)
{
    for (int x = 0; x < strip.GetWidth(); ++x)
        for (int y = 0; y < strip.GetHeight(); ++y)
            if (strip.ScanLine(y)[x] == color) return x;
    return -1;
}

// With no pictures and no text, the rebuilt strip is empty while the board is still. Once it
// scrolls, the strip is two control widths of plain Color: 2 * 100 by the default height of 24,
// all white.
TEST(LedStrip, FirstRebuildOfANewControl)
{
    TLedScroller scroller(nullptr);
    // One is already the default edge. The call is here for the rebuild that the setter does even
    // when the value stays the same.
    scroller.SetRightEdge(1);
    EXPECT_EQ(scroller.GetCellWidth(), 1);
    EXPECT_EQ(scroller.GetCellHeight(), 1);
    EXPECT_EQ(scroller.GetScrollBitmap()->GetWidth(), 0);
    scroller.SetScrolled(true);
    TBitmap& strip = *scroller.GetScrollBitmap();
    ASSERT_EQ(strip.GetWidth(), 200);
    ASSERT_EQ(strip.GetHeight(), 24);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 200; ++x) ASSERT_EQ(strip.ScanLine(y)[x], 0x00FFFFFFu) << x << "," << y;
}

// The pitch comes from the unlit picture alone. A negative edge may make LEDs overlap, but the sum
// is held at one or more: 8 - 8 gives 1, and so does 8 - 20. A picture of no size with no edge
// also gives 1.
TEST(LedStrip, PitchIsPictureSizePlusEdgeAndNeverBelowOne)
{
    struct Case {
        int pictureWidth, pictureHeight, rightEdge, bottomEdge, cellWidth, cellHeight;
    };
    for (const Case& c : {Case{8, 8, 1, 1, 9, 9}, Case{0, 0, 0, 1, 1, 1}, Case{8, 3, -8, 0, 1, 3},
                          Case{8, 3, -20, -5, 1, 1}, Case{2, 5, 3, 2, 5, 7}}) {
        TLedScroller scroller(nullptr);
        TBitmap off;
        off.SetSize(c.pictureWidth, c.pictureHeight);
        scroller.SetRightEdge(c.rightEdge);
        scroller.SetBottomEdge(c.bottomEdge);
        scroller.SetImageLedOff(&off);
        EXPECT_EQ(scroller.GetCellWidth(), c.cellWidth) << c.pictureWidth << "+" << c.rightEdge;
        EXPECT_EQ(scroller.GetCellHeight(), c.cellHeight) << c.pictureHeight << "+" << c.bottomEdge;
    }
}

// The lead-in is width + cell - width % cell, so it is always greater than the width. For 100 and
// 7 that is 100 + 7 - 2 = 105. For 98 and 7 the remainder is 0 and a whole extra cell is added,
// which gives 105 again.
TEST(LedStrip, TextStartsAtTheFirstWholeCellPastTheControl)
{
    struct Case {
        int width, cellWidth, leadIn;
    };
    for (const Case& c : {Case{100, 7, 105}, Case{98, 7, 105}, Case{100, 10, 110}, Case{5, 7, 7}}) {
        TLedScroller scroller(nullptr);
        scroller.UseFont = false;
        scroller.SetWidth(c.width);
        auto on = Picture({"R"});
        scroller.SetImageLedOn(on.get());
        // No unlit picture is set, so its width counts as 0 and the edge alone is the pitch.
        scroller.SetRightEdge(c.cellWidth);
        scroller.SetScrolled(true);
        scroller.SetText("1");
        // Digit 1's leftmost dot is in column 2, in its second row.
        EXPECT_EQ(FirstColumnWithColor(*scroller.GetScrollBitmap(), LitRed), c.leadIn + 2 * c.cellWidth)
            << c.width << "/" << c.cellWidth;
    }
}

// In font mode each pixel column of the text picture takes one cell of 7 pixels. Scrolling adds
// two control widths to the strip, 2 * 100, and moves the text right by the lead-in of 105.
TEST(LedStrip, FontModeWidthAndStartFollowScrolled)
{
    TLedScroller scroller(nullptr);
    auto on = Picture({"R"});
    scroller.SetImageLedOn(on.get());
    scroller.SetRightEdge(7);
    scroller.SetText("Hi");
    const auto text = TextPicture(*scroller.GetFont(), "Hi");
    // Cells of 1 x 1 from 0 make the coordinates those of the text picture itself. The first cell
    // in column order is then the leftmost ink, which need not be column 0 because a glyph may
    // have blank columns before it.
    const int firstInk = FontCells(*text, 0, 1, 1).front().first;
    const int textWidth = text->GetWidth();
    ASSERT_GT(textWidth, 0);

    EXPECT_EQ(scroller.GetScrollBitmap()->GetWidth(), textWidth * 7);
    EXPECT_EQ(FirstColumnWithColor(*scroller.GetScrollBitmap(), LitRed), firstInk * 7);
    scroller.SetScrolled(true);
    EXPECT_EQ(scroller.GetScrollBitmap()->GetWidth(), textWidth * 7 + 200);
    EXPECT_EQ(FirstColumnWithColor(*scroller.GetScrollBitmap(), LitRed), 105 + firstInk * 7);
}

// Without text the glyph part is zero columns wide in both modes. A still board then has a strip
// of width 0, and a scrolling one keeps just the two control widths, 200.
TEST(LedStrip, EmptyTextStripWidths)
{
    for (const bool useFont : {true, false}) {
        TLedScroller scroller(nullptr);
        scroller.UseFont = useFont;
        scroller.SetText("");
        EXPECT_EQ(scroller.GetScrollBitmap()->GetWidth(), 0) << useFont;
        scroller.SetScrolled(true);
        EXPECT_EQ(scroller.GetScrollBitmap()->GetWidth(), 200) << useFont;
    }
}

// One layout to compare. The pictures are rows of palette characters, height is that of both the
// control and its strip, and transparent counts only together with useFont.
struct StripCase {
    const char* name;
    bool useFont;
    bool scrolled;
    bool transparent;
    std::vector<std::string> off;
    std::vector<std::string> on;
    int height;
    const char* text;
};

// Holds no state of its own; each case builds its control anew from the parameter.
class LedStripPixels : public testing::TestWithParam<StripCase> {};

// Works out the layout independently of the control, has TExpectedStrip compose it, and compares
// the two as character art, so that a failure shows where the pixels differ.
TEST_P(LedStripPixels, StripMatchesTheLayoutPixelForPixel)
{
    const StripCase& c = GetParam();
    TLedScroller scroller(nullptr);
    scroller.UseFont = c.useFont;
    scroller.SetBounds(0, 0, 13, c.height);
    // SetColor does not rebuild the strip, so it comes before the setters that do and pick the
    // colour up.
    scroller.SetColor(Green);
    const auto off = Picture(c.off);
    const auto on = Picture(c.on);
    scroller.SetImageLedOff(off.get());
    scroller.SetImageLedOn(on.get());
    scroller.SetScrolled(c.scrolled);
    scroller.SetTransparentBitmaps(c.transparent);
    scroller.SetText(c.text);

    // The edges are left at their default of one, hence the + 1 here and for the height.
    const int cellWidth = off->GetWidth() + 1;
    const int cellHeight = off->GetHeight() + 1;
    // The control is 13 wide. An unlit picture 3 wide makes cells of 4, and the text starts at 13
    // + 4 - 1 = 16, the first multiple of 4 past 13.
    const int start = c.scrolled ? 13 + cellWidth - 13 % cellWidth : 0;
    std::vector<std::pair<int, int>> cells;
    int glyphColumns = 0;
    if (c.useFont) {
        const auto text = TextPicture(*scroller.GetFont(), c.text);
        cells = FontCells(*text, start, cellWidth, cellHeight);
        glyphColumns = text->GetWidth();
    } else {
        cells = DotCells(c.text, start, cellWidth, cellHeight);
        // Every character takes six columns, also one without a glyph.
        glyphColumns = 6 * static_cast<int>(std::string(c.text).size());
    }
    // Without lit cells the comparison would cover the unlit grid alone and say nothing about the
    // text.
    ASSERT_FALSE(cells.empty());
    // The 26 is twice the control's width of 13. The digit "1" in dot font with cells 2 wide,
    // scrolled, gives 6 * 2 + 26 = 38.
    const TExpectedStrip expected{glyphColumns * cellWidth + (c.scrolled ? 26 : 0),
                                  c.height,
                                  cellWidth,
                                  cellHeight,
                                  Green,
                                  off.get(),
                                  on.get(),
                                  c.useFont && c.transparent};
    EXPECT_EQ(Art(*scroller.GetScrollBitmap()), Art(*expected.Compose(cells)));
}

// The lit pictures larger than their pitch test drawing order: a 4 x 4 picture on a pitch of 3
// reaches one pixel into the next cell, and the 7 wide one reaches over two further cells. The
// names become test name suffixes, so they must be unique and made of characters googletest
// accepts there.
INSTANTIATE_TEST_SUITE_P(
    Cases, LedStripPixels,
    testing::Values(
        StripCase{"Opaque", true, false, false, {"yBy", "BBB", "yBy"}, {"rRr", "RRR", "rRr"}, 24, "1"},
        StripCase{"Transparent", true, true, true, {"yBy", "BBB", "yBy"}, {"rRr", "RRR", "rRr"}, 24, "1"},
        StripCase{"LitLargerThanPitch", true, false, false, {"bB", "Bb"}, {"kRRR", "RyyR", "RyyR", "RRRk"}, 30, "L"},
        StripCase{
            "BottomBandShowsColor", false, false, false, {"bB", "Bb", "BB"}, {"RRR", "RRR", "Rkk", "kkk"}, 14, "7"},
        StripCase{"CellTallerThanControl",
                  false,
                  true,
                  false,
                  {"B", "B", "B", "B", "B", "B", "B", "B", "B"},
                  {"RR", "RR", "RR", "RR", "RR", "RR", "RR", "RR", "RR", "RR", "RR", "RR"},
                  8,
                  "1"},
        // The corners where an LED meets the one up and to its right differ, so the order shows.
        StripCase{"FontLedsOverlappingBothWays",
                  true,
                  false,
                  false,
                  {"bB", "Bb"},
                  {"kRRy", "RyyR", "RyyR", "rRRk"},
                  30,
                  "/7"},
        // Wider than two cells: the right end of a character's LED meets the next character's.
        StripCase{"DotsOverlappingBothWays",
                  false,
                  false,
                  false,
                  {"bB", "Bb"},
                  {"kRRRRRy", "RyyyyyR", "RyyyyyR", "rRRRRRk"},
                  30,
                  "22"},
        // Rows far wider than the stretch a row is built from at once, cut at a cell's middle.
        StripCase{"WideStripOfManyCells",
                  true,
                  true,
                  false,
                  {"bB", "Bb"},
                  {"Ry", "yR"},
                  11,
                  "Quorventa LED board 0123456789 scrolling, Quorventa LED board 0123456789 scrolling"},
        // Dots of many blocks of characters, those without a glyph among them, and a last block cut short.
        StripCase{"WideDotStripOfManyCells",
                  false,
                  true,
                  false,
                  {"bB", "Bb"},
                  {"Ry", "yR"},
                  24,
                  "0123456789 !\"#$%&'()*+,-./ 9876543210 Ab~ 0123456789 0123456789 ()*+ 9876543210 1"}),
    [](const testing::TestParamInfo<StripCase>& param) { return std::string(param.param.name); });

// A lit picture read from a PNG whose white pixel is clear (alpha below one half): where the
// canvas leaves it out, so does the strip; in font mode TransparentBitmaps makes it transparent,
// in dot-font mode the picture's own fixed transparent colour does.
TEST(LedStrip, LitPixelsThePictureLeavesClearAreNotDrawn)
{
    // Both modes run because the clear pixel is left out for a different reason in each.
    for (const bool useFont : {true, false}) {
        TLedScroller scroller(nullptr);
        scroller.UseFont = useFont;
        scroller.SetBounds(0, 0, 13, 30);
        scroller.SetColor(Green);
        const auto off = Picture({"bB"});
        TBitmap on;
        on.LoadFromFile(std::string(QV_GOLDEN_DIR) + "/graphics/rgba8-half-clear-3x1.png");
        on.SetTransparent(true);
        on.SetTransparentColor(Graphics::clFuchsia);
        scroller.SetImageLedOff(off.get());
        scroller.SetImageLedOn(&on);
        scroller.SetTransparentBitmaps(true);
        scroller.SetText(useFont ? "1" : "7");
        // The canvas is the oracle: the unlit grid, then the picture drawn at every lit cell in turn.
        const int glyphColumns = useFont ? TextPicture(*scroller.GetFont(), "1")->GetWidth() : 6;
        // The unlit picture is 2 x 1, so the default edges of one make cells of 3 x 2. The
        // temporary text picture may go at the end of the statement, as FontCells returns plain
        // coordinates.
        const auto cells =
            useFont ? FontCells(*TextPicture(*scroller.GetFont(), "1"), 0, 3, 2) : DotCells("7", 0, 3, 2);
        ASSERT_FALSE(cells.empty());
        // Composed with no cells, this gives the unlit grid alone, on which the canvas then draws.
        const TExpectedStrip grid{glyphColumns * 3, 30, 3, 2, Green, off.get(), &on, useFont};
        const auto expected = grid.Compose({});
        // Draws the picture as the control holds it, so that its transparency settings apply here
        // too.
        for (const auto& [left, top] : cells) expected->GetCanvas()->Draw(left, top, scroller.GetImageLedOn());
        EXPECT_EQ(Art(*scroller.GetScrollBitmap()), Art(*expected)) << (useFont ? "font" : "dot font");
        // The grid has only blue and green, so a white pixel could come from nowhere but the lit
        // picture.
        EXPECT_EQ(Art(*scroller.GetScrollBitmap()).find('.'), std::string::npos) << "no clear white is drawn";
        if (!useFont) {
            EXPECT_NE(Art(*scroller.GetScrollBitmap()).find('R'), std::string::npos) << "red is drawn";
        }
    }
}

// The dot font's glyph sheets: codes in order from 0x20, eight to a row, each glyph 6 x 8 LEDs of
// one pixel, lit black on unlit white, and cells past the sheet's last code blank. The first sheet
// is the font as it was, digits and punctuation up to '9'; the second is all of printable ASCII.
constexpr int SheetFirstCode = 0x20;
// A sheet row is therefore 8 * 6 = 48 pixels wide.
constexpr int SheetGlyphsPerRow = 8;
constexpr int GlyphWidth = 6;
constexpr int GlyphHeight = 8;
// The code right after '~', which the dot font leaves blank. It fills the cells past a sheet's
// last code.
constexpr char NoGlyph = 0x7F;

// Cells must be a multiple of SheetGlyphsPerRow, since the sheet's height is computed by
// whole-number division. Golden is a path below the golden directory.
struct TGlyphSheet {
    const char* Golden;
    int LastCode;
    int Cells;
};

// From 0x20 to '9' there are 26 codes, so 6 of the 32 cells stay blank.
constexpr TGlyphSheet DigitSheet{"package/dot-font-sheet.png", '9', 32};
// From 0x20 to '~' there are 95 codes, so one of the 96 cells stays blank. GlyphLit reads this
// sheet too.
constexpr TGlyphSheet AsciiSheet{"package/dot-font-ascii.png", '~', 96};

// Runs use on the strip of a still dot-font board of 1 x 1 LEDs without gaps: one pixel per LED.
template <class Use>
void WithDotStrip(const std::string& text, Use use)
{
    TLedScroller scroller(nullptr);
    scroller.UseFont = false;
    scroller.SetBounds(0, 0, 1, GlyphHeight);
    // The default edges of one would put a gap after every LED and break the rule of one pixel per
    // LED.
    scroller.SetRightEdge(0);
    scroller.SetBottomEdge(0);
    const auto off = Picture({"."});
    const auto on = Picture({"k"});
    scroller.SetImageLedOff(off.get());
    scroller.SetImageLedOn(on.get());
    scroller.SetText(text);
    // The strip belongs to the local control, so use must not keep the reference after it returns.
    use(*scroller.GetScrollBitmap());
}

// Draws the sheet through the control itself, one strip of eight characters for each sheet row,
// and copies each strip into its place.
std::unique_ptr<TBitmap> RenderGlyphSheet(const TGlyphSheet& layout)
{
    auto sheet = std::make_unique<TBitmap>();
    sheet->SetSize(SheetGlyphsPerRow * GlyphWidth, layout.Cells / SheetGlyphsPerRow * GlyphHeight);
    for (int first = 0; first < layout.Cells; first += SheetGlyphsPerRow) {
        std::string codes;
        for (int k = 0; k < SheetGlyphsPerRow; ++k) {
            const int code = SheetFirstCode + first + k;
            // Padding keeps every strip eight characters wide, so that its width matches the
            // sheet's also in the last row.
            codes += code <= layout.LastCode ? static_cast<char>(code) : NoGlyph;
        }
        // The ASSERT macros need a function returning void, which this lambda is and
        // RenderGlyphSheet is not. A failure leaves only the lambda: that row is not copied, and
        // the loop goes on.
        WithDotStrip(codes, [&](TBitmap& strip) {
            ASSERT_EQ(strip.GetWidth(), sheet->GetWidth());
            ASSERT_EQ(strip.GetHeight(), GlyphHeight);
            for (int y = 0; y < GlyphHeight; ++y)
                for (int x = 0; x < strip.GetWidth(); ++x)
                    sheet->ScanLine(first / SheetGlyphsPerRow * GlyphHeight + y)[x] = strip.ScanLine(y)[x];
        });
    }
    return sheet;
}

// Whether the golden sheet of printable ASCII lights the LED of the glyph; other codes have none.
bool GlyphLit(char code, int row, int column)
{
    // Loaded on the first call and shared by later ones. If loading throws, the sheet stays
    // uninitialised and the next call tries again.
    static const std::unique_ptr<TBitmap> sheet = [] {
        auto golden = std::make_unique<TBitmap>();
        golden->LoadFromFile(std::string(QV_GOLDEN_DIR) + "/" + AsciiSheet.Golden);
        return golden;
    }();
    // The cast makes the index independent of whether char is signed: 0xE9 gives 201, past the
    // last index of 94, and 0x1F gives -1. Both are unlit.
    const int index = static_cast<unsigned char>(code) - SheetFirstCode;
    if (index < 0 || index > AsciiSheet.LastCode - SheetFirstCode) return false;
    // For '1', code 0x31, the index is 17: the second glyph of the third sheet row, with its
    // corner at (6, 16).
    const int x = index % SheetGlyphsPerRow * GlyphWidth + column;
    const int y = index / SheetGlyphsPerRow * GlyphHeight + row;
    return sheet->ScanLine(y)[x] == 0;
}

// The cells of each character come row by row, the characters from left to right, unlike the
// column order of FontCells. Overlapping LEDs show the difference. The second character's column
// 2, with start 105 and cells 7 wide, lies at 105 + (6 + 2) * 7 = 161.
std::vector<std::pair<int, int>> DotCells(const std::string& text, int start, int cellWidth, int cellHeight)
{
    std::vector<std::pair<int, int>> cells;
    for (std::size_t k = 0; k < text.size(); ++k)
        for (int row = 0; row < GlyphHeight; ++row)
            for (int column = 0; column < GlyphWidth; ++column)
                if (GlyphLit(text[k], row, column))
                    cells.emplace_back(start + (GlyphWidth * static_cast<int>(k) + column) * cellWidth,
                                       row * cellHeight);
    return cells;
}

// Ties the golden sheets to what the control draws. The layouts expected from GlyphLit elsewhere
// rest on the ASCII sheet compared here.
TEST(LedStrip, DotFontDrawsTheGoldenGlyphSheets)
{
    for (const TGlyphSheet& layout : {DigitSheet, AsciiSheet}) {
        const auto sheet = RenderGlyphSheet(layout);
        EXPECT_TRUE(QvTest::MatchesGolden(*sheet, layout.Golden));
    }
}

TEST(LedStrip, DotFontDrawsCodesWithoutAGlyphBlank)
{
    // Codes on both sides of the printable range, among them its direct neighbours 0x1F and 0x7F
    // and some with the top bit set. Each must still take its six blank columns.
    const std::string codes = "\x01\x1F\x7F\x80\xE9\xFF";
    WithDotStrip(codes, [&](TBitmap& strip) {
        ASSERT_EQ(strip.GetWidth(), GlyphWidth * static_cast<int>(codes.size()));
        EXPECT_EQ(Art(strip), Art(std::vector<std::string>(GlyphHeight, std::string(strip.GetWidth(), '.'))));
    });
}

// Each glyph keeps its five columns of ink and the dark column before it, so that neighbours never
// touch, and only descenders reach the last row.
TEST(LedStrip, DotFontGlyphsKeepTheirSpacing)
{
    // The comma and the semicolon count as descenders here, along with the letters.
    const std::string descenders = ",;gjpqy";
    // The checks read the golden sheet through GlyphLit and build no control. The counter is an
    // int, so the loop's end does not depend on the range of char.
    for (int code = Ledscroller::DotFontFirst; code <= Ledscroller::DotFontLast; ++code) {
        const char character = static_cast<char>(code);
        for (int row = 0; row < GlyphHeight; ++row)
            EXPECT_FALSE(GlyphLit(character, row, 0)) << character << " row " << row;
        const bool descends = descenders.find(character) != std::string::npos;
        bool lastRowLit = false;
        for (int column = 1; column < GlyphWidth; ++column) lastRowLit |= GlyphLit(character, GlyphHeight - 1, column);
        // Equality checks both directions: a descender must reach the last row, and any other
        // glyph must leave it dark.
        EXPECT_EQ(lastRowLit, descends) << character;
    }
}

// Spells out a whole text by eye, without the golden sheet. The colon takes a full six columns
// like the digits, so the eight characters make 48.
TEST(LedStrip, DotFontWritesAClock)
{
    const std::string clock = "12:34:56";
    WithDotStrip(clock, [&](TBitmap& strip) {
        ASSERT_EQ(strip.GetWidth(), GlyphWidth * static_cast<int>(clock.size()));
        EXPECT_EQ(Art(strip), Art(std::vector<std::string>{
                                  "...k....kkk.........kkk.....k........kkkkk..kkk.",
                                  "..kk...k...k..kk...k...k...kk...kk...k.....k....",
                                  "...k.......k..kk.......k..k.k...kk...k.....k....",
                                  "...k......k..........kk..k..k........kkkk..kkkk.",
                                  "...k.....k....kk.......k.kkkkk..kk.......k.k...k",
                                  "...k....k.....kk...k...k....k...kk...k...k.k...k",
                                  "..kkk..kkkkk........kkk.....k.........kkk...kkk.",
                                  "................................................",
                              }));
    });
}

TEST(LedStrip, DotFontTwoDigitsScrolledLayout)
{
    TLedScroller scroller(nullptr);
    scroller.UseFont = false;
    // Six pixels and the default edge of one make a pitch of 7.
    auto off = Picture({"bbbbbb"});
    auto on = Picture({"R"});
    scroller.SetImageLedOff(off.get());
    scroller.SetImageLedOn(on.get());
    scroller.SetScrolled(true);
    scroller.SetText("12");
    TBitmap& strip = *scroller.GetScrollBitmap();
    // Two digits of six columns at 7 pixels are 84, and the two control widths add 200.
    EXPECT_EQ(strip.GetWidth(), 284);
    EXPECT_EQ(FirstColumnWithColor(strip, LitRed), 105 + 2 * 7);
    EXPECT_EQ(strip.ScanLine(0)[105 + 3 * 7], LitRed) << "digit 1 lights column 3 in its top row";
    // Digit 2 starts one character after the lead-in, at 105 + 6 * 7 = 147.
    EXPECT_EQ(strip.ScanLine(0)[147 + 2 * 7], LitRed) << "digit 2 starts its top row at column 2";
    // The strip holds 40 whole cells, up to 280, and 4 pixels of a cut one.
    EXPECT_EQ(strip.ScanLine(0)[280], 0x00800000u) << "the narrow band shows the unlit column, cut";
    scroller.SetScrolled(false);
    // The reference taken before the rebuild is read again here, so the test also relies on the
    // control keeping the same bitmap object.
    EXPECT_EQ(strip.GetWidth(), 84);
    EXPECT_EQ(FirstColumnWithColor(strip, LitRed), 2 * 7) << "a still board shows its text from the left";
}

TEST(LedStrip, FontColourDoesNotChangeWhichLedsLight)
{
    TLedScroller scroller(nullptr);
    auto on = Picture({"R"});
    scroller.SetImageLedOn(on.get());
    scroller.SetText("Ab");
    // Kept as text, because SetFont rebuilds the strip this was read from.
    const std::string black = Art(*scroller.GetScrollBitmap());
    // A fresh TFont must match the control's default font in all but colour; another face or size
    // would change the strip as well.
    Graphics::TFont red;
    red.SetColor(Graphics::clRed);
    scroller.SetFont(&red);
    EXPECT_EQ(Art(*scroller.GetScrollBitmap()), black);
    // Two strips without any lit LED would be equal too, so the first must show some red.
    EXPECT_NE(black.find('R'), std::string::npos);
}

TEST(LedStrip, ChangesWithoutASetterWaitForTheNextRebuild)
{
    TLedScroller scroller(nullptr);
    scroller.SetText("x");
    const int width = scroller.GetScrollBitmap()->GetWidth();
    // This changes the font object directly, so the control's SetFont is not involved and the
    // strip stays as it was.
    scroller.GetFont()->SetSize(30);
    scroller.SetColor(Green);
    EXPECT_EQ(scroller.GetScrollBitmap()->GetWidth(), width);
    EXPECT_EQ(scroller.GetScrollBitmap()->ScanLine(0)[0], 0x00FFFFFFu);
    // The edge keeps its value and so does the pitch. The wider strip can only come from the
    // larger font, which this rebuild picks up together with the new Color.
    scroller.SetRightEdge(1);
    EXPECT_GT(scroller.GetScrollBitmap()->GetWidth(), width);
    EXPECT_EQ(scroller.GetScrollBitmap()->ScanLine(0)[0], static_cast<std::uint32_t>(Green));
}

TEST(LedStrip, ExtremeEdgesNeitherWrapNorDrawOutsideTheStrip)
{
    constexpr int Largest = std::numeric_limits<int>::max();
    // With a pitch this large only the first row of LEDs starts inside the 24 pixels. The third
    // row would already start beyond the range of int, so a wrapped position could land back in
    // the strip. The smallest int is held at a pitch of 1.
    for (const int edge : {Largest, 2015108617, std::numeric_limits<int>::min()}) {
        TLedScroller scroller(nullptr);
        auto on = Picture({"R"});
        scroller.SetImageLedOn(on.get());
        scroller.SetBottomEdge(edge);
        scroller.SetText("I");
        EXPECT_EQ(scroller.GetCellHeight(), edge > 0 ? edge : 1);
        EXPECT_EQ(scroller.GetScrollBitmap()->GetHeight(), 24);
    }
    TLedScroller wide(nullptr);
    // This passes although it rebuilds, because without text there are zero columns to multiply by
    // the pitch.
    wide.SetRightEdge(Largest);
    EXPECT_EQ(wide.GetCellWidth(), Largest);
    EXPECT_THROW(wide.SetText("I"), Sysutils::EOutOfResources) << "a strip wider than any bitmap is refused";
}

TEST(LedStrip, PlatformErrorPassesOutAndLeavesTheStrip)
{
    TLedScroller scroller(nullptr);
    scroller.SetText("");
    // A still board without text needs no strip at any width, so this succeeds. Scrolling then
    // asks for twice the largest side, which is refused.
    scroller.SetWidth(Graphics::MaxBitmapSide);
    EXPECT_THROW(scroller.SetScrolled(true), Sysutils::EOutOfResources);
    // The strip from before the failed rebuild is still in place.
    EXPECT_EQ(scroller.GetScrollBitmap()->GetWidth(), 0);
}

}  // namespace
