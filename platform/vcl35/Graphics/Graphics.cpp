/*
 * Turns colour values into RGB and into names and back, working from two constant tables. One
 * table is indexed by the low bits of a system colour, the other is searched from the top in both
 * directions. The type info at the end hands the two name lookups and the validity test to the
 * property system as callbacks. Nothing here changes after initialisation, so no call depends on
 * an earlier one.
 */
#include <quorventa/Graphics.hpp>

#include <array>
#include <cstdio>
#include <limits>

#include <quorventa/UnitCounter.hpp>

namespace Graphics {

namespace {

// The classic desktop scheme, by system colour index, as 0x00BBGGRR.
constexpr std::array<std::uint32_t, 25> SystemColors = {
    0xC0C0C0,  // clScrollBar
    0x808000,  // clBackground
    0x800000,  // clActiveCaption
    0x808080,  // clInactiveCaption
    0xC0C0C0,  // clMenu
    0xFFFFFF,  // clWindow
    0x000000,  // clWindowFrame
    0x000000,  // clMenuText
    0x000000,  // clWindowText
    0xFFFFFF,  // clCaptionText
    0xC0C0C0,  // clActiveBorder
    0xC0C0C0,  // clInactiveBorder
    0x808080,  // clAppWorkSpace
    0x800000,  // clHighlight
    0xFFFFFF,  // clHighlightText
    0xC0C0C0,  // clBtnFace
    0x808080,  // clBtnShadow
    0x808080,  // clGrayText
    0x000000,  // clBtnText
    0xC0C0C0,  // clInactiveCaptionText
    0xFFFFFF,  // clBtnHighlight
    0x000000,  // cl3DDkShadow
    0xC0C0C0,  // cl3DLight
    0x000000,  // clInfoText
    0xE1FFFF,  // clInfoBk
};

struct TColorName {
    TColor Value;
    const char* Name;
};

// Both lookups return the first match, so if two entries shared a value, ColorToIdent would give
// only the upper one's name.
constexpr TColorName ColorNames[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clNone, "clNone"},
    {clScrollBar, "clScrollBar"},
    {clBackground, "clBackground"},
    {clActiveCaption, "clActiveCaption"},
    {clInactiveCaption, "clInactiveCaption"},
    {clMenu, "clMenu"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clMenuText, "clMenuText"},
    {clWindowText, "clWindowText"},
    {clCaptionText, "clCaptionText"},
    {clActiveBorder, "clActiveBorder"},
    {clInactiveBorder, "clInactiveBorder"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clBtnFace, "clBtnFace"},
    {clBtnShadow, "clBtnShadow"},
    {clGrayText, "clGrayText"},
    {clBtnText, "clBtnText"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clBtnHighlight, "clBtnHighlight"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clInfoText, "clInfoText"},
    {clInfoBk, "clInfoBk"},
};

std::string ColorText(TColor color)
{
    // Ten characters and the terminator fit; the unsigned cast shows a system colour as its bit
    // pattern, not as a negative number.
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(color));
    return text;
}

}  // namespace

namespace {

// Guards the table index: 0x80000018 gives 24, the last entry, while 0x80000019 is refused. The
// top bit must be set, or plain 0x000005 would pass as index 5.
bool IsSystemColor(std::uint32_t bits)
{
    return (bits & 0x80000000u) != 0 && (bits & 0x7FFFFFFFu) < SystemColors.size();
}

// A value a colour property may hold: a plain or system colour, or clNone.
bool IsColorValue(std::int64_t value)
{
    // Keeps the low 32 bits, so a system colour that arrives as a negative number gets its top bit
    // back.
    const auto bits = static_cast<std::uint32_t>(value);
    return (bits & 0xFF000000u) == 0 || IsSystemColor(bits) || static_cast<TColor>(bits) == clNone;
}

}  // namespace

std::uint32_t ColorToRGB(TColor color)
{
    const auto bits = static_cast<std::uint32_t>(color);
    if ((bits & 0xFF000000u) == 0) return bits;
    // clBtnFace, 0x8000000F, loses its top bit and reads entry 15, 0xC0C0C0. clNone passes neither
    // test and raises, although it is a valid property value.
    if (IsSystemColor(bits)) return SystemColors[bits & 0x7FFFFFFFu];
    throw Sysutils::EConvertError("Colour " + ColorText(color) + " has no RGB value");
}

bool IdentToColor(const std::string& ident, std::int64_t& color)
{
    for (const TColorName& entry : ColorNames)
        if (Sysutils::SameText(entry.Name, ident)) {
            color = entry.Value;
            return true;
        }
    // color is left untouched when no name matches.
    return false;
}

bool ColorToIdent(std::int64_t color, std::string& ident)
{
    // The comparison is in 64 bits with the entry sign-extended, so clBtnFace is found as
    // -2147483633 but not as 2147483663.
    for (const TColorName& entry : ColorNames)
        if (entry.Value == color) {
            ident = entry.Name;
            return true;
        }
    return false;
}

const Typinfo::TTypeInfo* ColorTypeInfo()
{
    // Built once, on the first call, and shared by all callers, who must not free it. The range
    // starts below zero because system colours are negative as TColor; IsValid then narrows it.
    static const Typinfo::TTypeInfo info{.Name = "TColor",
                                         .Kind = Typinfo::TTypeKind::Integer,
                                         .MinValue = std::numeric_limits<std::int32_t>::min(),
                                         .MaxValue = std::numeric_limits<std::int32_t>::max(),
                                         .EnumNames = {},
                                         .IdentToInt = IdentToColor,
                                         .IntToIdent = ColorToIdent,
                                         .IsValid = IsColorValue};
    return &info;
}

QV_COUNTING_UNIT_ENTRIES()

}  // namespace Graphics
