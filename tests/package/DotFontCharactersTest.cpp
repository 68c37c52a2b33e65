// The dot font under UTF-8: one cell for each character, whatever its bytes, and one for each
// broken sequence, on both ways the strip is drawn.
#include <gtest/gtest.h>

#include <CodePageScope.hpp>

#include "LedFixtures.hpp"

namespace {

using QvTest::Art;
using QvTest::Picture;

struct TCellCase {
    const char* Name;
    std::string Text;
    // The same cells in text of one byte each.
    std::string Cells;
};

std::ostream& operator<<(std::ostream& out, const TCellCase& c) { return out << c.Name; }

// The strip of a still dot-font board of 1 x 1 LEDs, one pixel per LED; edges of -1 make the LEDs
// overlap, which draws them one by one.
std::string DotStrip(const std::string& text, int edge)
{
    Ledscroller::TLedScroller scroller(nullptr);
    scroller.UseFont = false;
    scroller.SetBounds(0, 0, 1, Ledscroller::DotFontRows);
    scroller.SetRightEdge(edge);
    scroller.SetBottomEdge(edge);
    const auto off = Picture(std::vector<std::string>(1 - edge, std::string(1 - edge, '.')));
    const auto on = Picture(std::vector<std::string>(1 - edge, std::string(1 - edge, 'k')));
    scroller.SetImageLedOff(off.get());
    scroller.SetImageLedOn(on.get());
    scroller.SetText(text);
    return Art(*scroller.GetScrollBitmap());
}

class DotFontCharactersTest : public testing::TestWithParam<TCellCase> {};

TEST_P(DotFontCharactersTest, EachCharacterIsOneCell)
{
    const QvTest::TCodePageScope scope(System::CodePageUtf8);
    for (const int edge : {0, -1}) EXPECT_EQ(DotStrip(GetParam().Cells, edge), DotStrip(GetParam().Text, edge)) << edge;
}

INSTANTIATE_TEST_SUITE_P(Texts, DotFontCharactersTest,
                         testing::Values(TCellCase{"TwoByteCharacter",
                                                   "1\xD0\x96"
                                                   "2",
                                                   "1 2"},
                                         TCellCase{"FourByteCharacter",
                                                   "1\xF0\x9F\x98\x80"
                                                   "2",
                                                   "1 2"},
                                         TCellCase{"BrokenInside",
                                                   "1\xE2\x82"
                                                   "2",
                                                   "1 2"},
                                         TCellCase{"BrokenAtTheEnd", "12\xF0\x9F\x98", "12 "},
                                         TCellCase{"StrayBytes", "1\x80\x80", "1  "}),
                         [](const auto& each) { return std::string(each.param.Name); });

TEST(DotFontCharacters, SingleBytePagesGiveEachByteACell)
{
    const QvTest::TCodePageScope scope(1252);
    EXPECT_EQ(DotStrip("1  2", 0), DotStrip("1\xD0\x96"
                                            "2",
                                            0));
}

}  // namespace
