/*
 * Checks the published properties of controls as Typinfo sees them: the names a class lists, the
 * contents of the rows offered for re-publishing, and the effect of writing a value by property.
 * Such writes go through the setters, so they can move a control or change a related property. A
 * refused value raises EPropertyConvertError and leaves the old one in place. TPublishingControl
 * exists because the base classes do not list Align, Color, ParentColor and Visible themselves.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <quorventa/Controls.hpp>
#include <quorventa/Forms.hpp>

namespace ControlPropertiesTest {

// Keeps the order of GetPropList, so comparing the result checks order as well as content.
std::vector<std::string> NamesOf(const System::TMetaClass* metaClass)
{
    std::vector<std::string> names;
    for (const Typinfo::TPropInfo* prop : Typinfo::GetPropList(metaClass)) names.push_back(prop->Name);
    return names;
}

TEST(ControlPropertiesTest, TheBaseClassesPublishNinePropertiesInOrder)
{
    const std::vector<std::string> base = {"Name",   "Tag",    "Left", "Top",        "Width",
                                           "Height", "Cursor", "Hint", "HelpContext"};
    EXPECT_EQ(NamesOf(Controls::TControl::StaticClass()), base);
    EXPECT_EQ(NamesOf(Controls::TCustomControl::StaticClass()), base);
    std::vector<std::string> form = base;
    // A form's own properties follow the inherited nine.
    form.insert(form.end(), {"Caption", "Color", "Visible"});
    EXPECT_EQ(NamesOf(Forms::TForm::StaticClass()), form);
}

TEST(ControlPropertiesTest, TheRowsForRepublishingCarryTheBaseTypesAccessesAndDefaults)
{
    // Default holds an ordinal: 0 is alNone for Align, and 1 is True for the Boolean rows.
    struct Case {
        Typinfo::TPropInfo Row;
        const char* Name;
        const char* Type;
        const char* Write;
        Typinfo::TStoredKind Stored;
        std::int64_t Default;
    };
    const Case cases[] = {
        {Controls::TControl::AlignProperty(), "Align", "TAlign", "SetAlign", Typinfo::TStoredKind::Always, 0},
        {Controls::TControl::ColorProperty(), "Color", "TColor", "SetColor", Typinfo::TStoredKind::Predicate,
         Graphics::clWindow},
        {Controls::TControl::ParentColorProperty(), "ParentColor", "Boolean", "SetParentColor",
         Typinfo::TStoredKind::Always, 1},
        {Controls::TControl::VisibleProperty(), "Visible", "Boolean", "SetVisible", Typinfo::TStoredKind::Always, 1},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(c.Row.Name, c.Name);
        EXPECT_STREQ(c.Row.PropType->Name, c.Type) << c.Name;
        // Reading takes the field directly while writing calls the named setter, so only writes
        // have side effects.
        EXPECT_EQ(c.Row.ReadKind, Typinfo::TAccessKind::Field) << c.Name;
        EXPECT_EQ(c.Row.WriteKind, Typinfo::TAccessKind::Method) << c.Name;
        EXPECT_STREQ(c.Row.WriteName, c.Write);
        EXPECT_EQ(c.Row.Stored, c.Stored) << c.Name;
        EXPECT_EQ(c.Row.Default, c.Default) << c.Name;
    }
    // The top bit marks a system colour and the low part is its index, here 5. The cast is needed
    // because the value is negative as a signed 32-bit number.
    EXPECT_EQ(static_cast<std::uint32_t>(Graphics::clWindow), 0x80000005u);
    // The position of a name is its ordinal, from alNone at 0 to alClient at 5, so reordering the
    // list would change what stored numbers mean.
    const std::vector<std::string> aligns(Controls::AlignTypeInfo()->EnumNames.begin(),
                                          Controls::AlignTypeInfo()->EnumNames.end());
    EXPECT_EQ(aligns, (std::vector<std::string>{"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"}));
}

// Re-publishes the four base properties, as a control of a package does.
class TPublishingControl : public Controls::TControl {
    QV_DECLARE_INTERNAL_CLASS();

public:
    using TControl::TControl;
    static const Typinfo::TPropList* OwnProperties()
    {
        // Built on the first call and kept until the program ends, so the returned pointer stays
        // valid.
        static const Typinfo::TPropList list{
            {AlignProperty(), ColorProperty(), ParentColorProperty(), VisibleProperty()}};
        return &list;
    }
};

// Takes the function rather than a finished list, so the rows need not exist when the class is
// defined.
QV_DEFINE_CLASS(TPublishingControl, Controls::TControl, "ControlPropertiesTest", nullptr,
                &TPublishingControl::OwnProperties)

TEST(ControlPropertiesTest, GenericAccessGoesThroughTheSettersAndTheStoredRule)
{
    Forms::TForm form(nullptr);
    TPublishingControl control(nullptr);
    form.SetBounds(0, 0, 10, 8);
    control.SetParent(&form);
    const Typinfo::TPropInfo& color = Typinfo::GetPropInfo(control, "Color");
    // The colour still follows the parent, so there is nothing of its own to store.
    EXPECT_FALSE(Typinfo::IsStoredProp(control, color));

    Typinfo::SetOrdProp(control, "Width", 4);
    Typinfo::SetOrdProp(control, "Height", 3);
    // Giving a colour also switches ParentColor off, and that makes the stored rule answer true
    // below.
    Typinfo::SetOrdProp(control, "Color", Graphics::clRed);
    EXPECT_EQ(control.GetBoundsRect(), Classes::Rect(0, 0, 4, 3));
    EXPECT_FALSE(control.GetParentColor());
    EXPECT_TRUE(Typinfo::IsStoredProp(control, color));
    // Aligned to the bottom of the 10 x 8 form, the control keeps its height of 3 and takes the
    // full width, so its top is 8 - 3 = 5.
    Typinfo::SetEnumProp(control, "Align", "alBottom");
    EXPECT_EQ(control.GetBoundsRect(), Classes::Rect(0, 5, 10, 8));
    // A Boolean is written by name like any enumeration. Switching it on again replaces red with
    // the form's colour.
    Typinfo::SetEnumProp(control, "ParentColor", "True");
    EXPECT_EQ(control.GetColor(), Graphics::clBtnFace);
    Typinfo::SetStrProp(control, "Hint", "Shows the time");
    EXPECT_EQ(control.GetHint(), "Shows the time");
    EXPECT_THROW(Typinfo::SetOrdProp(control, "Cursor", 40000), Sysutils::EPropertyConvertError);
    EXPECT_EQ(control.GetCursor(), Controls::crDefault);
    control.SetParent(nullptr);
}

TEST(ControlPropertiesTest, AColourPropertyTakesOnlyValuesThatAreColours)
{
    TPublishingControl control(nullptr);
    // The highest plain RGB value, a system colour and clNone. clNone must stay last, because the
    // refused values below are expected to leave it in place.
    for (const std::int64_t colour :
         {std::int64_t{0x00FFFFFF}, std::int64_t{Graphics::clWindow}, std::int64_t{Graphics::clNone}}) {
        Typinfo::SetOrdProp(control, "Color", colour);
        EXPECT_EQ(control.GetColor(), colour);
    }
    // A value with bits 24 to 30 set, or a system colour past the table, has no RGB value.
    for (const std::int64_t bad : {std::int64_t{0x01000000}, std::int64_t{static_cast<std::int32_t>(0x80000019u)}}) {
        EXPECT_THROW(Typinfo::SetOrdProp(control, "Color", bad), Sysutils::EPropertyConvertError) << bad;
        EXPECT_EQ(control.GetColor(), Graphics::clNone);
    }
}

}  // namespace ControlPropertiesTest
