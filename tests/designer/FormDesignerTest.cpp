// Editing a form: names of new components, the modified notification, properties by path and
// atomic saving.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <quorventa/Typinfo.hpp>

#include "DesignerFixtures.hpp"

namespace {

using FormDesigner = QvTest::TDesignerTest;

// Drives a form designer through its text interface: components are added by class name,
// properties are set and read by path, and forms are saved and reopened. Each test starts with a
// designer that has no form, so NewForm comes first wherever editing is meant to work. Tests of
// refused commands record the form's text, component count or modified count and compare it
// afterwards, since a refusal must leave no trace. Saving clears the dirty flag, which lets later
// checks tell new changes from the set-up.
TEST_F(FormDesigner, NewComponentsTakeTheFirstFreeNumberAfterTheirClassName)
{
    designer_.NewForm();
    EXPECT_EQ(designer_.Add("TLedScroller")->GetName().str(), "LedScroller1");
    EXPECT_EQ(designer_.Add("TLedScroller", "LedScroller3")->GetName().str(), "LedScroller3");
    EXPECT_EQ(designer_.Add("tledscroller")->GetName().str(), "LedScroller2");
    EXPECT_EQ(designer_.Add("TLedScroller")->GetName().str(), "LedScroller4");
    auto* control = dynamic_cast<Controls::TControl*>(designer_.GetForm()->FindComponent("LedScroller4"));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->GetParent(), designer_.GetForm());
    EXPECT_TRUE(control->HasState(Classes::csDesigning));
}

TEST_F(FormDesigner, ARefusedComponentAddsNothing)
{
    designer_.NewForm();
    designer_.Add("TLedScroller", "Board");
    // The second case differs from the existing Board only in letter case, so names are compared
    // without regard to it. The third shows that the form's own name is taken as well, although
    // the form is not one of its own components.
    const struct {
        const char* ClassName;
        const char* Name;
        const char* Error;
    } cases[] = {
        {"TNoSuch", "", "Class TNoSuch is not on the palette"},
        {"TLedScroller", "board", "A component named board is already on Form1"},
        {"TLedScroller", "Form1", "A component named Form1 is already on Form1"},
        {"TLedScroller", "2nd", "Component name '2nd' is not a valid identifier"},
    };
    for (const auto& refused : cases) {
        try {
            designer_.Add(refused.ClassName, refused.Name);
            ADD_FAILURE() << refused.Name << ": no error";
        } catch (const Sysutils::EComponentError& error) {
            EXPECT_EQ(error.Message(), refused.Error);
        }
        // Still 1, the Board added above: a component made before its name was refused must not
        // stay behind.
        EXPECT_EQ(designer_.GetForm()->ComponentCount(), 1) << refused.Error;
    }
}

TEST_F(FormDesigner, TheControlsNotificationReachesTheDesignerAndSavingClearsIt)
{
    designer_.NewForm();
    Classes::TComponent* led = designer_.Add("TLedScroller");
    // Adding the component modified the form; saving first makes sure that the dirty flag seen
    // later comes from the property change alone.
    designer_.Save(folder_.File("form.txt"));
    EXPECT_FALSE(designer_.GetDirty());
    const int count = designer_.GetModifiedCount();
    // The default-picture rule of the control tells the form's designer itself.
    Typinfo::SetObjectProp(*led, "ImageLedOff", nullptr);
    // The property was set through Typinfo, not through the designer's SetProperty, so this one
    // extra count can only come from the control's own notification.
    EXPECT_EQ(designer_.GetModifiedCount(), count + 1);
    EXPECT_TRUE(designer_.GetDirty());
    designer_.Save(folder_.File("form.txt"));
    EXPECT_FALSE(designer_.GetDirty());
}

TEST_F(FormDesigner, PropertiesAreReachedByComponentAndPath)
{
    designer_.NewForm();
    designer_.Add("TLedScroller");
    // Pascal string notation: #33 is the character with code 33, an exclamation mark, joined to
    // the quoted part. It reads back as the single literal 'Board!', here through a path in lower
    // case.
    designer_.SetProperty("Form1.Caption", "'Board'#33");
    // Colours keep red in the lowest byte, so $0000FF is pure red and reads back as clRed.
    designer_.SetProperty("LedScroller1.Color", "$0000FF");
    designer_.SetProperty("LedScroller1.Font.Style", "1");
    designer_.SetProperty("LedScroller1.ImageLedOn", "nil");
    EXPECT_EQ(designer_.GetProperty("form1.caption"), "'Board!'");
    EXPECT_EQ(designer_.GetProperty("LedScroller1.Color"), "clRed");
    EXPECT_EQ(designer_.GetProperty("LedScroller1.ParentColor"), "False");
    EXPECT_EQ(designer_.GetProperty("LedScroller1.Font.Style"), "1");
    EXPECT_EQ(designer_.GetProperty("LedScroller1.Font"), "(TFont)");
    EXPECT_EQ(Typinfo::GetOrdProp(*designer_.GetForm()->FindComponent("LedScroller1"), "TransparentBitmaps"), 0);
}

TEST_F(FormDesigner, FontStylesTakeTheSetNotation)
{
    designer_.NewForm();
    designer_.Add("TLedScroller");
    // The stored number has one bit for each style: bold 1, italic 2, underline 4, strikeout 8.
    // The third case gives 8 + 4 = 12, whatever the order, letter case or spaces.
    const struct {
        const char* Value;
        const char* Stored;
    } cases[] = {{"[fsBold]", "1"}, {"[fsBold, fsItalic]", "3"}, {"[ fsstrikeout,fsUnderline ]", "12"}, {"[]", "0"}};
    for (const auto& each : cases) {
        designer_.SetProperty("LedScroller1.Font.Style", each.Value);
        EXPECT_EQ(designer_.GetProperty("LedScroller1.Font.Style"), each.Stored) << each.Value;
    }
}

TEST_F(FormDesigner, AFaultyPathOrValueNamesItAndChangesNothing)
{
    designer_.NewForm();
    designer_.Add("TLedScroller");
    // Gives BottomEdge a known value, so that a refused value that got through would show in the
    // text comparison.
    designer_.SetProperty("LedScroller1.BottomEdge", "4");
    const std::string before = QvTest::TextOf(*designer_.GetForm());
    // The cases fail at different stages: finding the component, splitting the path, finding the
    // property, parsing the value and matching its type. '4' in quotes is a string and so no
    // Integer, while 4 5 starts with a valid number and fails on what follows.
    const struct {
        const char* Path;
        const char* Value;
        const char* Error;
    } cases[] = {
        {"Nobody.Text", "'x'", "Form1 has no component named Nobody"},
        {"LedScroller1", "'x'", "'LedScroller1' is not of the form COMPONENT.PROPERTY"},
        {"LedScroller1.Colour", "clRed", "TLedScroller has no property Colour"},
        {"LedScroller1.Text.Size", "1", "Property Text in 'Text.Size' holds no object with properties"},
        {"LedScroller1.BottomEdge", "'4'",
         "Cannot set BottomEdge to '4': property BottomEdge of type Integer cannot take a string"},
        {"LedScroller1.BottomEdge", "4 5", "Cannot set BottomEdge to 4 5: unexpected '5' after the value"},
        {"LedScroller1.Active", "maybe", "Cannot set Active to maybe: Invalid value maybe for property Active"},
        {"LedScroller1.Font", "'Sans'", "Property Font holds an object: it takes nil, or set its own properties"},
        {"LedScroller1.Font.Style", "[fsBold, fsBig]",
         "Cannot set Font.Style to [fsBold, fsBig]: 'fsBig' is no font style; the styles are fsBold, fsItalic, "
         "fsUnderline and fsStrikeOut"},
        {"LedScroller1.Font.Style", "[fsBold",
         "Cannot set Font.Style to [fsBold: expected ']', found the end of the text"},
        {"LedScroller1.Text", "[fsBold]",
         "Cannot set Text to [fsBold]: property Text of type AnsiString cannot take a set"},
        {"LedScroller1.BottomEdge", "[fsBold]",
         "Cannot set BottomEdge to [fsBold]: property BottomEdge of type Integer cannot take a set"},
    };
    for (const auto& faulty : cases) {
        try {
            designer_.SetProperty(faulty.Path, faulty.Value);
            ADD_FAILURE() << faulty.Path << ": no error";
        } catch (const Sysutils::Exception& error) {
            EXPECT_EQ(error.Message(), faulty.Error);
        }
    }
    // One comparison covers all the cases, as they run on the same form without a reset; a failure
    // here does not tell which of them changed it.
    EXPECT_EQ(QvTest::TextOf(*designer_.GetForm()), before);
}

TEST_F(FormDesigner, AValueWhoseStripCannotBeMadeIsReportedAndLeavesTheFormUnmodified)
{
    designer_.NewForm();
    auto& led = dynamic_cast<Ledscroller::TLedScroller&>(*designer_.Add("TLedScroller"));
    designer_.SetProperty("LedScroller1.Text", "'Hello'");
    // One row high, the strip may be as wide as a picture's side, and takes no more memory than that.
    designer_.SetProperty("LedScroller1.Height", "1");
    // With no unlit picture the pitch is the right edge: this one leaves the default 2 x 2 square
    // no room.
    const int columns = led.GetScrollBitmap()->GetWidth();
    // The largest edge that leaves one spare pixel per column but not two. With a limit of 1000
    // and 30 columns it is 1000 / 30 - 1 = 32: a pitch of 32 gives 960 pixels, but the 2-pixel
    // square raises it to 34, and 1020 is too many.
    const int edge = Graphics::MaxBitmapSide / columns - 1;
    designer_.SetProperty("LedScroller1.RightEdge", std::to_string(edge));
    // Clears the dirty flag, so that a refused value that marks the form modified is noticed.
    designer_.Save(folder_.File("form.txt"));
    const std::string before = QvTest::TextOf(*designer_.GetForm());
    const int count = designer_.GetModifiedCount();
    const struct {
        const char* Path;
        std::string Value;
        std::string Error;
    } cases[] = {
        {"LedScroller1.RightEdge", "10000000",
         "the right edge of 10000000 pixels makes the LEDs too wide for one strip: " + std::to_string(columns) +
             " LED columns of 10000000 pixels make a strip of " + std::to_string(columns * 10000000LL) +
             " pixels; the most is " + std::to_string(Graphics::MaxBitmapSide)},
        {"LedScroller1.ImageLedOff", "nil", "the unlit LED picture, 2 pixels wide, makes the LEDs too wide"},
    };
    for (const auto& refused : cases) {
        try {
            designer_.SetProperty(refused.Path, refused.Value);
            ADD_FAILURE() << refused.Path << ": no error";
        } catch (const Sysutils::Exception& error) {
            // Looks for a part of the message only, so the text around the reason may vary.
            EXPECT_NE(error.Message().find(refused.Error), std::string::npos) << error.Message();
        }
        // Checked after every case, unlike a single check at the end, so a failure names the path
        // that caused it.
        EXPECT_EQ(designer_.GetModifiedCount(), count) << refused.Path;
        EXPECT_FALSE(designer_.GetDirty()) << refused.Path;
        EXPECT_EQ(QvTest::TextOf(*designer_.GetForm()), before) << refused.Path;
    }
}

TEST_F(FormDesigner, SavingReplacesTheFileWholeOrNotAtAll)
{
    designer_.NewForm();
    const std::string file = folder_.Write("form.txt", "old");
    designer_.Save(file);
    EXPECT_EQ(folder_.Read("form.txt"), QvTest::TextOf(*designer_.GetForm()));
    // Counts what lies in the scratch folder: exactly one entry means that no temporary file
    // outlived the save.
    const auto entries = std::filesystem::directory_iterator(std::filesystem::path(file).parent_path());
    EXPECT_EQ(std::distance(begin(entries), end(entries)), 1) << "nothing is left beside the form";
    const std::string unreachable = folder_.File("missing/form.txt");
    EXPECT_THROW(designer_.Save(unreachable), Sysutils::EWriteError);
    // A failed save must not create the missing folder either.
    EXPECT_FALSE(std::filesystem::exists(folder_.File("missing")));
}

// Each quote is written twice, so a caption of 9 MiB of them makes a form text past its limit.
TEST_F(FormDesigner, AFormThatOpenWouldRefuseIsNotSaved)
{
    designer_.NewForm();
    // 9 MiB is 9437184 quotes; doubled they take 18874368 bytes, above the limit of 16777216.
    designer_.GetForm()->SetCaption(std::string(std::size_t{9} << 20, '\''));
    const std::string file = folder_.File("quotes.txt");
    try {
        designer_.Save(file);
        ADD_FAILURE() << "saved";
    } catch (const Sysutils::EWriteError& error) {
        EXPECT_THAT(error.Message(),
                    testing::StartsWith("'" + file + "' is not written, as Form1 could not be opened"));
        EXPECT_THAT(error.Message(), testing::HasSubstr("form text is larger than 16777216 bytes"));
    }
    EXPECT_FALSE(std::filesystem::exists(file));
    // Writes the same form without the designer's check, to prove that Open really refuses the
    // text that Save predicted it would.
    Forms::SaveComponentToFile(file, *designer_.GetForm());
    EXPECT_THROW(designer_.Open(file), Sysutils::EReadError);
}

TEST_F(FormDesigner, WithoutAFormEditingIsRefused)
{
    // The class is on the palette, so the refusal comes from the missing form and not from an
    // unknown class.
    EXPECT_THROW(designer_.Add("TLedScroller"), Sysutils::EInvalidOperation);
    EXPECT_THROW(designer_.GetProperty("Form1.Caption"), Sysutils::EInvalidOperation);
    EXPECT_THROW(designer_.Save(folder_.File("form.txt")), Sysutils::EInvalidOperation);
}

}  // namespace
