/*
 * Checks run-time property information on two small component classes, one derived from the other.
 * Each class lists its own property rows in OwnProperties, and the class definition macros tie
 * these lists to the class, so that lookups can walk from the root class down. A row joins a name
 * to a type description, to a getter and setter or a field, and to an optional default or storage
 * rule. The tests read and write a sample object through these rows by property name, and turn
 * ordinals into text and back. Refusals are checked for their exception type, mostly for their
 * message too, and in several tests for leaving the old value in place.
 */
#include <limits>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <quorventa/Typinfo.hpp>

namespace QvTypinfoTest {

using Classes::TComponent;
using System::AnsiString;
using Typinfo::TPropInfo;
using Typinfo::TTypeInfo;
using Typinfo::TTypeKind;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::ThrowsMessage;

enum TSampleMode { smOff, smSlow, smFast };

// Describes TSampleMode by hand: EnumNames is indexed by ordinal, so its order and MaxValue must
// follow the enum. Ordinal 2 is smFast, the third name.
const TTypeInfo* SampleModeTypeInfo()
{
    // A local static gives every caller the same address, which stays valid until the program
    // ends.
    static const TTypeInfo info{.Name = "TSampleMode",
                                .Kind = TTypeKind::Enumeration,
                                .MinValue = 0,
                                .MaxValue = 2,
                                .EnumNames = {"smOff", "smSlow", "smFast"}};
    return &info;
}

// An integer type with one named value, as colours have.
bool IdentToShade(const std::string& ident, std::int64_t& value)
{
    // An unknown name returns false and leaves value untouched.
    if (ident != "shRed") return false;
    value = 0xFF;
    return true;
}

bool ShadeToIdent(std::int64_t value, std::string& ident)
{
    // Returning false for a value without a name lets the caller fall back to digits: 255 becomes
    // "shRed" but 254 becomes "254".
    if (value != 0xFF) return false;
    ident = "shRed";
    return true;
}

const TTypeInfo* ShadeTypeInfo()
{
    // The limits are those of the 32-bit field, while values travel as 64-bit integers, so a
    // number too large for the field can still be recognised.
    static const TTypeInfo info{.Name = "TShade",
                                .Kind = TTypeKind::Integer,
                                .MinValue = std::numeric_limits<std::int32_t>::min(),
                                .MaxValue = std::numeric_limits<std::int32_t>::max(),
                                .IdentToInt = IdentToShade,
                                .IntToIdent = ShadeToIdent};
    return &info;
}

// The class of the Font property. It publishes no rows of its own and serves to check that an
// object property accepts only its own class.
class TSampleFont : public Classes::TPersistent {
    QV_DECLARE_INTERNAL_CLASS();
};
QV_DEFINE_CLASS(TSampleFont, Classes::TPersistent, "TypinfoTest", nullptr, nullptr)

const TTypeInfo* SampleFontTypeInfo() { return Typinfo::ClassTypeInfo("TSampleFont", TSampleFont::StaticClass); }

// Publishes Active, Caption and Shade straight from fields, and Width and Font through methods, so
// both kinds of access are covered.
class TSampleBase : public TComponent {
    QV_DECLARE_INTERNAL_CLASS();

public:
    using TComponent::TComponent;
    // Gives only the rows this class adds; the inherited Name and Tag come from the classes above
    // it.
    static const Typinfo::TPropList* OwnProperties();

    bool Active = false;
    AnsiString Caption;
    std::int32_t Shade = 0;
    int GetWidth() const { return width_; }
    void SetWidth(int width) { width_ = width; }
    TSampleFont* GetFont() const { return font_; }
    void SetFont(TSampleFont* font) { font_ = font; }

protected:
    // Protected so that the derived class can start it at another value in its constructor.
    int width_ = 0;

private:
    // Borrowed: SetFont only stores the pointer, so the caller keeps the font alive while it is
    // set. The tests use a font on the stack.
    TSampleFont* font_ = nullptr;
};

const Typinfo::TPropList* TSampleBase::OwnProperties()
{
    using Typinfo::MakeProp;
    using C = TSampleBase;
    // The order of the rows is part of what the tests check. Active and Shade end with the default
    // 0; Width, Caption and Font give none, which is not the same as a default of zero.
    static const Typinfo::TPropList list{{
        MakeProp<&C::Active, &C::Active>("Active", Typinfo::BooleanTypeInfo(), "Active", "Active", 0),
        MakeProp<&C::GetWidth, &C::SetWidth>("Width", Typinfo::IntegerTypeInfo(), "GetWidth", "SetWidth"),
        MakeProp<&C::Caption, &C::Caption>("Caption", Typinfo::AnsiStringTypeInfo(), "Caption", "Caption"),
        MakeProp<&C::GetFont, &C::SetFont>("Font", SampleFontTypeInfo(), "GetFont", "SetFont"),
        MakeProp<&C::Shade, &C::Shade>("Shade", ShadeTypeInfo(), "Shade", "Shade", 0),
    }};
    return &list;
}

class TSampleDerived : public TSampleBase {
    QV_DECLARE_INTERNAL_CLASS();

public:
    // The 64 must agree with the default in the re-published Width row below, or an untouched
    // object would count as changed.
    explicit TSampleDerived(TComponent* owner) : TSampleBase(owner) { width_ = 64; }
    static const Typinfo::TPropList* OwnProperties();

    TSampleMode Mode = smOff;
    // Starts at the default its row names, as Mode does, so a new object has nothing to write for
    // either.
    int Count = 100;
    AnsiString Hint;
    // Decides whether Hint is stored; it has no row of its own.
    bool KeepHint = false;
    int Secret = 0;
};

const Typinfo::TPropList* TSampleDerived::OwnProperties()
{
    using Typinfo::MakeProp;
    using C = TSampleDerived;
    // Covers the storage rules: a default, a predicate asked of the object at hand, and a row that
    // is never stored. The second Width row does not replace the inherited one but is added after
    // it.
    static const Typinfo::TPropList list{{
        MakeProp<&C::Mode, &C::Mode>("Mode", SampleModeTypeInfo(), "Mode", "Mode", smOff),
        MakeProp<&C::Count, &C::Count>("Count", Typinfo::IntegerTypeInfo(), "Count", "Count", 100),
        Typinfo::StoredBy(MakeProp<&C::Hint, &C::Hint>("Hint", Typinfo::AnsiStringTypeInfo(), "Hint", "Hint"),
                          "KeepHint", [](const System::TObject& o) { return static_cast<const C&>(o).KeepHint; }),
        Typinfo::NeverStored(
            MakeProp<&C::Secret, &C::Secret>("Secret", Typinfo::IntegerTypeInfo(), "Secret", "Secret")),
        // Re-published with the default this class gives it.
        MakeProp<&TSampleBase::GetWidth, &TSampleBase::SetWidth>("Width", Typinfo::IntegerTypeInfo(), "GetWidth",
                                                                 "SetWidth", 64),
    }};
    return &list;
}

// The last argument hands over the function that lists the class's own rows; without it the class
// would add none.
QV_DEFINE_CLASS(TSampleBase, TComponent, "TypinfoTest", nullptr, TSampleBase::OwnProperties)
QV_DEFINE_CLASS(TSampleDerived, TSampleBase, "TypinfoTest", nullptr, TSampleDerived::OwnProperties)

std::vector<std::string> Names(const std::vector<const TPropInfo*>& props)
{
    std::vector<std::string> names;
    for (const TPropInfo* prop : props) names.emplace_back(prop->Name);
    return names;
}

// The name must exist, since FindPropInfo gives nullptr for an unknown one and the result is
// dereferenced unchecked. For Width this is the row of TSampleDerived, with the default 64.
const TPropInfo& Prop(const char* name) { return *Typinfo::FindPropInfo(TSampleDerived::StaticClass(), name); }

TEST(TypinfoTest, RowsComeFromTheRootClassDownInDeclarationOrder)
{
    EXPECT_THAT(Names(Typinfo::GetPropList(TSampleBase::StaticClass())),
                ElementsAre("Name", "Tag", "Active", "Width", "Caption", "Font", "Shade"));
    // Width appears twice, as the full list keeps both the inherited row and the re-published one.
    EXPECT_THAT(Names(Typinfo::GetPropList(TSampleDerived::StaticClass())),
                ElementsAre("Name", "Tag", "Active", "Width", "Caption", "Font", "Shade", "Mode", "Count", "Hint",
                            "Secret", "Width"));
    const TPropInfo& width = Prop("Width");
    EXPECT_EQ(width.ReadKind, Typinfo::TAccessKind::Method);
    EXPECT_STREQ(width.WriteName, "SetWidth");
    EXPECT_EQ(Prop("Active").WriteKind, Typinfo::TAccessKind::Field);
}

TEST(TypinfoTest, LookupIgnoresCaseAndTakesTheLastRowOfAName)
{
    EXPECT_EQ(Typinfo::FindPropInfo(TSampleDerived::StaticClass(), "wIDTH")->Default, 64);
    // The same name looked up on the base class finds the row without a default.
    EXPECT_EQ(Typinfo::FindPropInfo(TSampleBase::StaticClass(), "Width")->Default, std::nullopt);
    EXPECT_EQ(Typinfo::FindPropInfo(TSampleBase::StaticClass(), "Mode"), nullptr);
    TSampleDerived sample(nullptr);
    EXPECT_THAT([&] { Typinfo::GetPropInfo(sample, "Bar"); },
                ThrowsMessage<Sysutils::EPropertyError>("TSampleDerived has no property Bar"));
}

TEST(TypinfoTest, ShouldWriteOmitsDefaultsAndUnstoredRows)
{
    TSampleDerived sample(nullptr);
    TSampleFont font;
    sample.SetFont(&font);
    // Reads the object afresh at each call, so the same checks can be repeated after the values
    // change.
    const auto written = [&](const char* name) { return Typinfo::ShouldWriteProp(sample, Prop(name)); };
    EXPECT_FALSE(written("Count"));  // 100, its default
    EXPECT_FALSE(written("Width"));  // 64, the default of the re-published row
    EXPECT_FALSE(written("Active"));
    EXPECT_FALSE(written("Mode"));
    EXPECT_TRUE(written("Caption"));  // no default: always written
    EXPECT_TRUE(written("Font"));
    EXPECT_FALSE(written("Hint"));  // its predicate says no
    EXPECT_FALSE(written("Secret"));
    sample.Count = 5;
    // Zero has to be written here: what counts is the row's default of 64, not whether the value
    // is zero.
    sample.SetWidth(0);
    sample.Active = true;
    sample.KeepHint = true;
    // Even a changed value does not make a never-stored row written.
    sample.Secret = 9;
    EXPECT_TRUE(written("Count"));
    EXPECT_TRUE(written("Width"));
    EXPECT_TRUE(written("Active"));
    EXPECT_TRUE(written("Hint"));
    EXPECT_FALSE(written("Secret"));
}

TEST(TypinfoTest, OrdinalOutOfItsRangeIsRefusedAndNotWritten)
{
    struct Case {
        const char* prop;
        std::int64_t value;
    };
    // The range has to be checked before the value is narrowed. Cut to 32 bits, 4294967296 would
    // become 0 and -2147483649 would become 2147483647, and both would pass unnoticed. Mode is
    // tried one step beyond each end of 0 to 2.
    const Case cases[] = {
        {"Width", 4294967296}, {"Width", std::int64_t{std::numeric_limits<std::int32_t>::min()} - 1},
        {"Active", 2},         {"Mode", -1},
        {"Mode", 3},
    };
    TSampleDerived sample(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prop);
        EXPECT_THAT([&] { Typinfo::SetOrdProp(sample, c.prop, c.value); },
                    ThrowsMessage<Sysutils::EPropertyConvertError>(
                        HasSubstr("Value " + std::to_string(c.value) + " is out of range for property " + c.prop)));
    }
    // After all the refusals the object still holds its starting values.
    EXPECT_EQ(sample.GetWidth(), 64);
    EXPECT_FALSE(sample.Active);
    EXPECT_EQ(sample.Mode, smOff);
    // The lowest value itself is allowed, so the range includes its ends.
    Typinfo::SetOrdProp(sample, "Width", std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(Typinfo::GetOrdProp(sample, "Width"), std::numeric_limits<std::int32_t>::min());
}

TEST(TypinfoTest, EnumerationsGoByNameIgnoringCase)
{
    TSampleDerived sample(nullptr);
    // A Boolean is treated as an enumeration with the names False and True.
    Typinfo::SetEnumProp(sample, "Active", "true");
    Typinfo::SetEnumProp(sample, "Mode", "SMFAST");
    EXPECT_TRUE(sample.Active);
    EXPECT_EQ(sample.Mode, smFast);
    EXPECT_EQ(Typinfo::GetEnumProp(sample, "Mode"), "smFast");
    EXPECT_THAT([&] { Typinfo::SetEnumProp(sample, "Active", "Maybe"); },
                ThrowsMessage<Sysutils::EPropertyConvertError>("Invalid value Maybe for property Active"));
    // Still true from the first call: the refused name changed nothing.
    EXPECT_TRUE(sample.Active);
    // Width is an integer and has no names, so the call is refused whatever the text.
    EXPECT_THROW(Typinfo::SetEnumProp(sample, "Width", "True"), Sysutils::EPropertyConvertError);
}

TEST(TypinfoTest, AccessOfTheWrongKindIsRefused)
{
    TSampleDerived sample(nullptr);
    using Sysutils::EPropertyConvertError;
    EXPECT_THAT([&] { Typinfo::GetStrProp(sample, "Width"); },
                ThrowsMessage<EPropertyConvertError>("Property Width is of type Integer, not a string"));
    EXPECT_THROW(Typinfo::SetOrdProp(sample, "Caption", 1), EPropertyConvertError);
    EXPECT_THROW(Typinfo::GetObjectProp(sample, "Width"), EPropertyConvertError);
    EXPECT_THROW(Typinfo::SetStrProp(sample, "Font", "x"), EPropertyConvertError);
    EXPECT_THROW(Typinfo::GetOrdProp(sample, "Font"), EPropertyConvertError);
    // Converting text needs only the row and no object, and it checks the kind of the property
    // just the same.
    EXPECT_THROW(Typinfo::TextToOrd(Prop("Caption"), "1"), EPropertyConvertError);
}

TEST(TypinfoTest, ObjectMustBeOfThePropertysClass)
{
    TSampleDerived sample(nullptr);
    TSampleFont font;
    // A TComponent is an object but no TSampleFont, so it must be refused by its class at run
    // time.
    TComponent stranger(nullptr);
    Typinfo::SetObjectProp(sample, "Font", &font);
    EXPECT_EQ(Typinfo::GetObjectProp(sample, "Font"), &font);
    EXPECT_THAT([&] { Typinfo::SetObjectProp(sample, "Font", &stranger); },
                ThrowsMessage<Sysutils::EPropertyConvertError>(
                    "Cannot set property Font to a TComponent: it takes a TSampleFont"));
    EXPECT_EQ(sample.GetFont(), &font);
    // Null fits a property of any class and clears it.
    Typinfo::SetObjectProp(sample, "Font", nullptr);
    EXPECT_EQ(sample.GetFont(), nullptr);
}

TEST(TypinfoTest, OrdinalTextReadsNamesDecimalAndHex)
{
    struct Case {
        const char* prop;
        const char* text;
        std::int64_t value;
    };
    // Hex is written with "$" or "0x", and a minus stands before the prefix: "-$10" is minus 16.
    // Names work for enumerations and for integer types that supply them, and 2147483647 is the
    // largest value Width takes.
    const Case cases[] = {
        {"Active", "True", 1},  {"Active", "false", 0},  {"Mode", "smSlow", 1},
        {"Width", "-5", -5},    {"Width", "$FF", 255},   {"Width", "0x1f", 31},
        {"Width", "-$10", -16}, {"Shade", "shRed", 255}, {"Width", "2147483647", 2147483647},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Typinfo::TextToOrd(Prop(c.prop), c.text), c.value);
    }
    EXPECT_EQ(Typinfo::OrdToText(Prop("Active"), 1), "True");
    EXPECT_EQ(Typinfo::OrdToText(Prop("Mode"), smFast), "smFast");
    EXPECT_EQ(Typinfo::OrdToText(Prop("Width"), -5), "-5");
    EXPECT_EQ(Typinfo::OrdToText(Prop("Shade"), 255), "shRed");
    EXPECT_EQ(Typinfo::OrdToText(Prop("Shade"), 254), "254");
}

TEST(TypinfoTest, OrdinalTextRefusesGarbageAndOutOfRange)
{
    struct Case {
        const char* prop;
        const char* text;
        const char* error;
    };
    // Malformed text is "Invalid value", while a well-formed number that does not fit is "out of
    // range". This holds even beyond 64 bits: -9223372036854775809 is one below the smallest
    // 64-bit integer, and the message repeats the text as given. Mode refuses "2" although smFast
    // has that ordinal, because enumerations are read by name only.
    const Case cases[] = {
        {"Width", "12ab", "Invalid value 12ab for property Width"},
        {"Width", "", "Invalid value  for property Width"},
        {"Width", "-", "Invalid value - for property Width"},
        {"Width", "$", "Invalid value $ for property Width"},
        {"Width", " 5", "Invalid value  5 for property Width"},
        {"Width", "+5", "Invalid value +5 for property Width"},
        {"Width", "0x-1", "Invalid value 0x-1 for property Width"},
        {"Width", "2147483648", "Value 2147483648 is out of range for property Width"},
        {"Width", "99999999999999999999", "Value 99999999999999999999 is out of range for property Width"},
        {"Width", "-9223372036854775809", "Value -9223372036854775809 is out of range for property Width"},
        {"Mode", "2", "Invalid value 2 for property Mode"},
        {"Active", "Maybe", "Invalid value Maybe for property Active"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_THAT([&] { Typinfo::TextToOrd(Prop(c.prop), c.text); },
                    ThrowsMessage<Sysutils::EPropertyConvertError>(HasSubstr(c.error)));
    }
    // The ordinals end at 2, so 3 has no name and is refused rather than shown as digits.
    EXPECT_THROW(Typinfo::OrdToText(Prop("Mode"), 3), Sysutils::EPropertyConvertError);
}

TEST(TypinfoTest, ClassTypeInfoIsOnePerName)
{
    const TTypeInfo* font = SampleFontTypeInfo();
    EXPECT_EQ(font, SampleFontTypeInfo());
    EXPECT_STREQ(font->Name, "TSampleFont");
    EXPECT_EQ(font->Kind, TTypeKind::Class);
    EXPECT_EQ(font->ClassRef(), TSampleFont::StaticClass());
    // A name stays bound to the class it was first used with; asking for it with another class is
    // an error and does not give the existing entry.
    EXPECT_THROW(Typinfo::ClassTypeInfo("TSampleFont", TComponent::StaticClass), Sysutils::EInvalidOperation);
}

}  // namespace QvTypinfoTest
