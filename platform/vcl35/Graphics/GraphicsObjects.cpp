/*
 * Keeps the state of fonts and brushes and lets a listener hear of changes. Setters hand the field
 * and its new value to Change, while Assign copies the fields of a like object directly and then
 * calls Changed, which runs OnChange. A font holds its height in pixels, and its size in points is
 * worked out from that height on each call. The type descriptions and the property list describe a
 * font's properties by name, range and accessor; they are function statics, so pointers to them
 * stay valid after the call.
 */
#include <quorventa/Graphics.hpp>

#include "FontEngineInternal.hpp"

#include <algorithm>
#include <array>
#include <string_view>

namespace Graphics {

namespace {

// value * numerator / denominator, rounded half away from zero.
int MulDiv(int value, int numerator, int denominator)
{
    // The product is formed in 64 bits, so two large ints cannot overflow it.
    const std::int64_t product = std::int64_t{value} * numerator;
    // Integer division cuts toward zero, so half the denominator is added with the product's own
    // sign; the denominator must be positive. For 8 * 96 / 72 the product 768 plus 36 gives 804,
    // and 804 / 72 gives 11. For -11 * 72 / 96 it is -792 - 48 = -840, which gives -8.
    const std::int64_t half = product < 0 ? -denominator / 2 : denominator / 2;
    return static_cast<int>((product + half) / denominator);
}

// The range is symmetric because heights and sizes may carry either sign; both ends are allowed.
void RequireWithin(const char* what, int value, int most)
{
    if (value < -most || value > most)
        throw Sysutils::ERangeError("Font " + std::string(what) + " " + std::to_string(value) + " is outside -" +
                                    std::to_string(most) + ".." + std::to_string(most));
}

const Typinfo::TTypeInfo* CharsetTypeInfo()
{
    static const Typinfo::TTypeInfo info{
        .Name = "TFontCharset", .Kind = Typinfo::TTypeKind::Integer, .MinValue = 0, .MaxValue = 255, .EnumNames = {}};
    return &info;
}

// The styles by bit, fsBold first.
constexpr std::array<const char*, 4> StyleNames{"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};

// The form text's set notation, "[fsBold,fsItalic]" without blanks, as the form text reader gives
// it; a name that is no style raises EPropertyConvertError naming it.
bool StylesFromText(const std::string& text, std::int64_t& styles)
{
    // Text without brackets returns false and leaves styles untouched, whereas a bracketed list
    // with an unknown name raises. "[]" is valid and gives no styles.
    if (text.size() < 2 || text.front() != '[' || text.back() != ']') return false;
    styles = 0;
    const std::string_view names = std::string_view(text).substr(1, text.size() - 2);
    // For "fsBold,fsUnderline" the first pass ends at the comma at 6 and sets bit 0. The second
    // starts at 7, finds no comma, so takes the text's end at 18 and sets bit 2, for a result of
    // 5. The next start, 19, ends the loop. A name given twice sets the same bit again and does no
    // harm.
    for (std::size_t from = 0; from < names.size();) {
        const std::size_t comma = std::min(names.find(',', from), names.size());
        const std::string_view name = names.substr(from, comma - from);
        const auto style = std::find_if(StyleNames.begin(), StyleNames.end(),
                                        [&](const char* each) { return Sysutils::SameText(name, each); });
        if (style == StyleNames.end())
            throw Sysutils::EPropertyConvertError(Sysutils::Quoted(std::string(name)) +
                                                  " is no font style; the styles are fsBold, fsItalic, fsUnderline "
                                                  "and fsStrikeOut");
        styles |= std::int64_t{1} << (style - StyleNames.begin());
        from = comma + 1;
    }
    return true;
}

// The style bits fsBold..fsStrikeOut as one integer, which forms store as it is; the set notation
// is read too.
const Typinfo::TTypeInfo* StyleTypeInfo()
{
    // MaxValue is all four styles together, so a new style must be added here as well as to
    // StyleNames.
    static const Typinfo::TTypeInfo info{.Name = "TFontStyles",
                                         .Kind = Typinfo::TTypeKind::Integer,
                                         .MinValue = 0,
                                         .MaxValue = fsBold | fsItalic | fsUnderline | fsStrikeOut,
                                         .EnumNames = {},
                                         .IdentToInt = StylesFromText};
    return &info;
}

const Typinfo::TTypeInfo* PitchTypeInfo()
{
    // The names stand in the order of the values from fpDefault to fpFixed, one for each.
    static const Typinfo::TTypeInfo info{.Name = "TFontPitch",
                                         .Kind = Typinfo::TTypeKind::Enumeration,
                                         .MinValue = fpDefault,
                                         .MaxValue = fpFixed,
                                         .EnumNames = {"fpDefault", "fpVariable", "fpFixed"}};
    return &info;
}

}  // namespace

QV_DEFINE_CLASS(TGraphicsObject, Classes::TPersistent, "Graphics", nullptr, nullptr)

TGraphicsObject::~TGraphicsObject() = default;

void TGraphicsObject::Changed()
{
    // Without a handler a change passes silently. The handler receives the object itself, already
    // holding its new state.
    if (OnChange) OnChange(*this);
}

QV_DEFINE_CLASS(TFont, TGraphicsObject, "Graphics", nullptr, &TFont::OwnProperties)

TFont::TFont() : name_("Sans"), height_(-11), color_(clWindowText) {}
TFont::~TFont() = default;

void TFont::Assign(const Classes::TPersistent* source)
{
    // The cast gives null for a null source as well as for an object that is no font; both go to
    // the inherited Assign, and no font field is changed here.
    const auto* font = dynamic_cast<const TFont*>(source);
    if (!font) {
        TGraphicsObject::Assign(source);
        return;
    }
    // Writing the fields directly, not through the setters, gives the listener one notice after
    // the whole font is in place, not one for each property with a half-copied font in between.
    // OnChange is not copied. A new field must be added to this list, or Assign will drop it.
    name_ = font->name_;
    height_ = font->height_;
    style_ = font->style_;
    color_ = font->color_;
    charset_ = font->charset_;
    pitch_ = font->pitch_;
    fileName_ = font->fileName_;
    Changed();
}

void TFont::SetName(const AnsiString& name) { Change(name_, name); }

// The sign is turned because a positive size is held as a negative height. At 96 pixels an inch, a
// height of -11 reads as size 8, and a height of 11 as size -8.
int TFont::GetSize() const { return -MulDiv(height_, 72, PixelsPerInch); }

void TFont::SetSize(int size)
{
    // Checked before the conversion, so that an error names the size the caller gave. SetHeight
    // then applies its own limit to the result.
    RequireWithin("size", size, MaxSize);
    SetHeight(-MulDiv(size, PixelsPerInch, 72));
}

void TFont::SetHeight(int height)
{
    RequireWithin("height", height, MaxHeight);
    Change(height_, height);
}

void TFont::SetStyle(TFontStyles style) { Change(style_, style); }

void TFont::SetColor(TColor color) { Change(color_, color); }

void TFont::SetCharset(TFontCharset charset) { Change(charset_, charset); }

void TFont::SetPitch(TFontPitch pitch) { Change(pitch_, pitch); }

void TFont::SetFileName(const std::string& fileName)
{
    // The check runs before the field is touched, so an error raised by it leaves the old file
    // name in place. An empty name skips the check.
    if (!fileName.empty()) FontEngine::CheckFontFile(fileName);
    Change(fileName_, fileName);
}

const Typinfo::TPropList* TFont::OwnProperties()
{
    using Typinfo::MakeProp;
    // Size is Height in other units: storing Height alone keeps a form's text free of a second copy.
    static const Typinfo::TPropList list{{
        MakeProp<&TFont::GetCharset, &TFont::SetCharset>("Charset", CharsetTypeInfo(), "GetCharset", "SetCharset"),
        MakeProp<&TFont::GetColor, &TFont::SetColor>("Color", ColorTypeInfo(), "GetColor", "SetColor"),
        MakeProp<&TFont::GetHeight, &TFont::SetHeight>("Height", Typinfo::IntegerTypeInfo(), "GetHeight", "SetHeight"),
        MakeProp<&TFont::GetName, &TFont::SetName>("Name", Typinfo::AnsiStringTypeInfo(), "GetName", "SetName"),
        MakeProp<&TFont::GetPitch, &TFont::SetPitch>("Pitch", PitchTypeInfo(), "GetPitch", "SetPitch", fpDefault),
        Typinfo::NeverStored(
            MakeProp<&TFont::GetSize, &TFont::SetSize>("Size", Typinfo::IntegerTypeInfo(), "GetSize", "SetSize")),
        MakeProp<&TFont::GetStyle, &TFont::SetStyle>("Style", StyleTypeInfo(), "GetStyle", "SetStyle"),
    }};
    return &list;
}

// Unlike TFont, a brush registers no property list of its own.
QV_DEFINE_CLASS(TBrush, TGraphicsObject, "Graphics", nullptr, nullptr)

TBrush::TBrush() = default;
TBrush::~TBrush() = default;

void TBrush::Assign(const Classes::TPersistent* source)
{
    // Follows the same pattern as TFont::Assign: anything but a brush goes to the inherited
    // method, and a brush is copied whole before the single notice.
    const auto* brush = dynamic_cast<const TBrush*>(source);
    if (!brush) {
        TGraphicsObject::Assign(source);
        return;
    }
    color_ = brush->color_;
    style_ = brush->style_;
    Changed();
}

void TBrush::SetColor(TColor color) { Change(color_, color); }

void TBrush::SetStyle(TBrushStyle style) { Change(style_, style); }

}  // namespace Graphics
