// Colours, fonts and brushes: the attribute objects that canvases and forms share.
#include <limits>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <quorventa/Graphics.hpp>
#include <quorventa/Typinfo.hpp>

namespace {

using Graphics::TColor;
using Graphics::TFont;
using testing::HasSubstr;
using testing::ThrowsMessage;

TEST(ColorTest, RgbValuesOfPlainAndSystemColours)
{
    // A value without the top bit is its own RGB value, as 0x00123456 shows. One with the top bit
    // set, such as 0x80000005, is looked up as a system colour.
    const std::vector<std::pair<TColor, std::uint32_t>> cases = {
        {Graphics::clRed, 0x0000FF},        {0x00123456, 0x123456},          {TColor(0x80000005), 0xFFFFFF},
        {Graphics::clWindowText, 0x000000}, {Graphics::clBtnFace, 0xC0C0C0}, {Graphics::clHighlight, 0x800000},
        {Graphics::clScrollBar, 0xC0C0C0},  {Graphics::clInfoBk, 0xE1FFFF},
    };
    for (const auto& [color, rgb] : cases) EXPECT_EQ(Graphics::ColorToRGB(color), rgb) << std::hex << color;
}

TEST(ColorTest, ColoursWithoutAnRgbValueRaiseNamingTheColourInHex)
{
    // 0x01000000 is one past the largest 24-bit value. 0x80000105 shares its low byte with the
    // valid 0x80000005, so the lookup must not simply mask the upper bits away.
    const std::vector<std::pair<TColor, const char*>> cases = {
        {TColor(0x80000019), "0x80000019"},
        {Graphics::clNone, "0x1FFFFFFF"},
        {TColor(0x01000000), "0x01000000"},
        {TColor(0x80000105), "0x80000105"},
    };
    for (const auto& [color, text] : cases) {
        // The lambda captures this plain copy because some compilers refuse to capture a
        // structured binding.
        const TColor unresolved = color;
        EXPECT_THAT([&] { Graphics::ColorToRGB(unresolved); }, ThrowsMessage<Sysutils::EConvertError>(HasSubstr(text)));
    }
}

TEST(ColorTest, EveryColourNameConvertsBothWays)
{
    // The order matters to one check below, which expects clRed at index 9.
    const char* names[] = {"clBlack",
                           "clMaroon",
                           "clGreen",
                           "clOlive",
                           "clNavy",
                           "clPurple",
                           "clTeal",
                           "clGray",
                           "clSilver",
                           "clRed",
                           "clLime",
                           "clYellow",
                           "clBlue",
                           "clFuchsia",
                           "clAqua",
                           "clWhite",
                           "clNone",
                           "clScrollBar",
                           "clBackground",
                           "clActiveCaption",
                           "clInactiveCaption",
                           "clMenu",
                           "clWindow",
                           "clWindowFrame",
                           "clMenuText",
                           "clWindowText",
                           "clCaptionText",
                           "clActiveBorder",
                           "clInactiveBorder",
                           "clAppWorkSpace",
                           "clHighlight",
                           "clHighlightText",
                           "clBtnFace",
                           "clBtnShadow",
                           "clGrayText",
                           "clBtnText",
                           "clInactiveCaptionText",
                           "clBtnHighlight",
                           "cl3DDkShadow",
                           "cl3DLight",
                           "clInfoText",
                           "clInfoBk"};
    std::vector<std::int64_t> values;
    for (const char* name : names) {
        std::int64_t value = 0;
        ASSERT_TRUE(Graphics::IdentToColor(name, value)) << name;
        std::string ident;
        ASSERT_TRUE(Graphics::ColorToIdent(value, ident)) << name;
        // The round trip holds only while no two of these names share a value: ColorToIdent gives
        // one name for a value, so the other would fail here.
        EXPECT_EQ(ident, name);
        values.push_back(value);
    }
    std::int64_t window = 0;
    // Names are matched without regard to case.
    EXPECT_TRUE(Graphics::IdentToColor("CLWINDOW", window));
    EXPECT_EQ(window, Graphics::clWindow);
    EXPECT_EQ(values[9], Graphics::clRed);
    std::int64_t unused = 0;
    // A failed lookup must leave the caller's string as it was, hence the marker text.
    std::string ident = "unchanged";
    EXPECT_FALSE(Graphics::IdentToColor("clRedd", unused));
    EXPECT_FALSE(Graphics::ColorToIdent(0x123456, ident));
    EXPECT_EQ(ident, "unchanged");
}

TEST(ColorTest, TypeInformationConvertsNamesThroughTheColourTable)
{
    const Typinfo::TTypeInfo* info = Graphics::ColorTypeInfo();
    EXPECT_STREQ(info->Name, "TColor");
    EXPECT_EQ(info->Kind, Typinfo::TTypeKind::Integer);
    // The range is signed because a system colour has the top bit set and so is negative as a
    // 32-bit integer.
    EXPECT_EQ(info->MinValue, INT32_MIN);
    EXPECT_EQ(info->MaxValue, INT32_MAX);
    std::int64_t value = 0;
    // The converter is tested before it is called, so a missing one fails the test instead of
    // crashing it.
    ASSERT_TRUE(info->IdentToInt && info->IdentToInt("clBtnFace", value));
    EXPECT_EQ(value, Graphics::clBtnFace);
    std::string ident;
    ASSERT_TRUE(info->IntToIdent && info->IntToIdent(Graphics::clBlue, ident));
    EXPECT_EQ(ident, "clBlue");
}

// A snapshot of a font that can be compared in one step. Size is left out because it follows from
// Height.
struct TFontAttributes {
    std::string Name;
    int Height;
    Graphics::TFontStyles Style;
    TColor Color;
    Graphics::TFontCharset Charset;
    Graphics::TFontPitch Pitch;
    friend bool operator==(const TFontAttributes&, const TFontAttributes&) = default;
};

// The values are matched to the members by position, so their order must follow the struct.
TFontAttributes AttributesOf(const TFont& font)
{
    return {font.GetName().str(), font.GetHeight(),  font.GetStyle(),
            font.GetColor(),      font.GetCharset(), font.GetPitch()};
}

TEST(FontTest, DefaultsAreASansFaceOfEightPoints)
{
    const TFont font;
    // Eight points at 96 pixels per inch are 8 * 96 / 72 = 10.67 pixels, rounded to 11. A positive
    // size gives a negative height.
    EXPECT_EQ(AttributesOf(font), (TFontAttributes{"Sans", -11, 0, Graphics::clWindowText, Graphics::DEFAULT_CHARSET,
                                                   Graphics::fpDefault}));
    EXPECT_EQ(font.GetSize(), 8);
}

TEST(FontTest, SizeAndHeightConvertAtNinetySixPixelsPerInch)
{
    struct Case {
        int Size;
        int Height;
    };
    // The conversion rounds to the nearest and flips the sign: 10 points give 13.33 and so -13,
    // and back 13 * 72 / 96 = 9.75 gives 10. Size -15 becomes height 20.
    for (const Case c : {Case{8, -11}, Case{9, -12}, Case{10, -13}, Case{12, -16}, Case{72, -96}, Case{-15, 20}}) {
        TFont font;
        font.SetSize(c.Size);
        EXPECT_EQ(font.GetHeight(), c.Height) << c.Size;
        font.SetHeight(c.Height);
        EXPECT_EQ(font.GetSize(), c.Size) << c.Height;
    }
}

TEST(FontTest, ASizeOrHeightPastTheLargestIsRefusedWhereItIsSet)
{
    struct Case {
        const char* What;
        int Value;
        // A pointer to the setter lets one loop test both size and height.
        void (TFont::*Set)(int);
        const char* Error;
    };
    const int most = std::numeric_limits<int>::max();
    // The two limits agree, as 768 * 96 / 72 = 1024. The value -most - 1 is the smallest int,
    // which has no positive counterpart, so a range check that first negated it would overflow.
    for (const Case c :
         {Case{"size", most, &TFont::SetSize, "Font size 2147483647 is outside -768..768"},
          Case{"size", 769, &TFont::SetSize, "Font size 769 is outside -768..768"},
          Case{"size", -769, &TFont::SetSize, "Font size -769 is outside -768..768"},
          Case{"height", 1025, &TFont::SetHeight, "Font height 1025 is outside -1024..1024"},
          Case{"height", -most - 1, &TFont::SetHeight, "Font height -2147483648 is outside -1024..1024"}}) {
        TFont font;
        int changes = 0;
        font.OnChange = [&](Graphics::TGraphicsObject&) { ++changes; };
        try {
            (font.*c.Set)(c.Value);
            // Unlike FAIL, this does not leave the test, so the checks below and the remaining
            // cases still run.
            ADD_FAILURE() << c.What << " " << c.Value << " taken";
        } catch (const Sysutils::ERangeError& error) {
            EXPECT_EQ(error.Message(), c.Error);
        }
        // A refused value must leave the default height in place and must not notify the observer.
        EXPECT_EQ(font.GetHeight(), -11) << c.Value;
        EXPECT_EQ(changes, 0) << c.Value;
    }
    TFont font;
    // The limits themselves are allowed, and at both ends size and height convert into each other
    // exactly.
    font.SetSize(TFont::MaxSize);
    EXPECT_EQ(font.GetHeight(), -TFont::MaxHeight);
    font.SetSize(-TFont::MaxSize);
    EXPECT_EQ(font.GetSize(), -TFont::MaxSize);
    font.SetHeight(TFont::MaxHeight);
    EXPECT_EQ(font.GetSize(), -TFont::MaxSize);
}

TEST(FontTest, EverySetterAndAssignTellTheObserverOnce)
{
    TFont font;
    int changes = 0;
    // The sender must be this very font, so its address is compared and not its attributes.
    font.OnChange = [&](Graphics::TGraphicsObject& sender) {
        EXPECT_EQ(&sender, &font);
        ++changes;
    };
    font.SetName("Serif");
    // Size and height set the same underlying value, but each call counts as a change of its own.
    font.SetSize(10);
    font.SetHeight(-20);
    font.SetStyle(Graphics::fsBold);
    font.SetColor(Graphics::clRed);
    font.SetCharset(0);
    font.SetPitch(Graphics::fpFixed);
    EXPECT_EQ(changes, 7);
    // Assign replaces several attributes and still notifies once. The source font is destroyed at
    // the end of this statement.
    font.Assign(std::make_unique<TFont>().get());
    EXPECT_EQ(changes, 8);
}

TEST(FontTest, AssignCopiesEveryAttribute)
{
    TFont source;
    // The source is moved off its defaults because an attribute that Assign skipped would
    // otherwise go unseen: the copy would keep height -11 instead of -17, for example.
    source.SetName("Mono");
    source.SetHeight(-17);
    source.SetStyle(Graphics::fsItalic | Graphics::fsUnderline);
    source.SetColor(Graphics::clLime);
    source.SetCharset(238);
    source.SetPitch(Graphics::fpVariable);
    TFont copy;
    copy.Assign(&source);
    EXPECT_EQ(AttributesOf(copy), AttributesOf(source));
}

TEST(FontTest, AssignFromAnotherKindRaisesAndLeavesTheFontAlone)
{
    TFont font;
    Graphics::TBrush brush;
    EXPECT_THAT([&] { font.Assign(&brush); },
                ThrowsMessage<Sysutils::EConvertError>(HasSubstr("Cannot assign a TBrush to a TFont")));
    // A null source raises the same exception as one of the wrong class.
    EXPECT_THROW(font.Assign(nullptr), Sysutils::EConvertError);
    // Neither failed call may have changed an attribute before raising.
    EXPECT_EQ(AttributesOf(font), AttributesOf(TFont()));
}

TEST(FontTest, PublishedPropertiesReachEveryAttribute)
{
    std::vector<std::string> names;
    for (const Typinfo::TPropInfo* prop : Typinfo::GetPropList(TFont::StaticClass())) names.push_back(prop->Name);
    // ElementsAre also fixes the order, so the list must come back sorted by name and hold nothing
    // more.
    EXPECT_THAT(names, testing::ElementsAre("Charset", "Color", "Height", "Name", "Pitch", "Size", "Style"));
    EXPECT_STREQ(TFont::StaticClass()->UnitName, "Graphics");

    TFont font;
    // From here the font is changed only through its published properties, and the plain getters
    // then show whether each one arrived.
    Typinfo::SetOrdProp(font, "Charset", 0);
    Typinfo::SetOrdProp(font, "Color", Graphics::clRed);
    Typinfo::SetOrdProp(font, "Height", -16);
    Typinfo::SetStrProp(font, "Name", "Serif");
    Typinfo::SetEnumProp(font, "Pitch", "fpFixed");
    Typinfo::SetOrdProp(font, "Style", Graphics::fsBold | Graphics::fsStrikeOut);
    EXPECT_EQ(AttributesOf(font), (TFontAttributes{"Serif", -16, Graphics::fsBold | Graphics::fsStrikeOut,
                                                   Graphics::clRed, 0, Graphics::fpFixed}));
    // Size follows the height set above: 16 * 72 / 96 = 12.
    EXPECT_EQ(Typinfo::GetOrdProp(font, "Size"), 12);
    EXPECT_EQ(Typinfo::OrdToText(Typinfo::GetPropInfo(font, "Color"), Graphics::clWindow), "clWindow");
    // Size is not stored, since Height already carries the same value.
    EXPECT_FALSE(Typinfo::IsStoredProp(font, Typinfo::GetPropInfo(font, "Size")));
    // A property that still has its default value need not be written.
    EXPECT_FALSE(Typinfo::ShouldWriteProp(TFont(), Typinfo::GetPropInfo(font, "Pitch")));
    // 256 is the first value that does not fit in a byte.
    EXPECT_THROW(Typinfo::SetOrdProp(font, "Charset", 256), Sysutils::EPropertyConvertError);
}

TEST(BrushTest, DefaultsToSolidWhiteAndAssignCopiesBoth)
{
    Graphics::TBrush brush;
    EXPECT_EQ(brush.GetColor(), Graphics::clWhite);
    EXPECT_EQ(brush.GetStyle(), Graphics::bsSolid);
    Graphics::TBrush source;
    source.SetColor(Graphics::clBtnFace);
    source.SetStyle(Graphics::bsClear);
    int changes = 0;
    brush.OnChange = [&](Graphics::TGraphicsObject&) { ++changes; };
    // Colour and style both change here, but the observer hears of it once.
    brush.Assign(&source);
    EXPECT_EQ(brush.GetColor(), Graphics::clBtnFace);
    EXPECT_EQ(brush.GetStyle(), Graphics::bsClear);
    EXPECT_EQ(changes, 1);
    // The refusal works in this direction too: a brush does not take a font.
    EXPECT_THROW(brush.Assign(std::make_unique<TFont>().get()), Sysutils::EConvertError);
}

}  // namespace
