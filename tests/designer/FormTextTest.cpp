// Form texts: what is written, what a reload restores, in which order values are applied, and
// that the objects a control holds are filled in place.
#include <chrono>

#include <gtest/gtest.h>

#include <quorventa/Forms.hpp>
#include <quorventa/Streaming.hpp>
#include <quorventa/Typinfo.hpp>

#include "DesignerFixtures.hpp"
#include <quorventa/ledScroller.h>

namespace FormTextProbe {

using Graphics::TBitmap;

// One list, built on the first call, is shared by every probe for the whole run of the program, so
// a test that reads it must start from an empty one; ProbeForms::SetUp clears it.
std::vector<std::string>& Events()
{
    static std::vector<std::string> events;
    return events;
}

// A component whose setters and Loaded leave a trace, and whose held objects keep their
// addresses from construction.
class TProbe : public Classes::TComponent {
    QV_DECLARE_INTERNAL_CLASS();

public:
    explicit TProbe(Classes::TComponent* owner) : TComponent(owner) {}

    int GetFirst() const { return first_; }
    void SetFirst(int value)
    {
        // The entry carries the component's name, so the name has to be set before the first
        // property is applied. Were it set later, the trace would hold ".First" instead of
        // "Root.First".
        Events().push_back(GetName().str() + ".First");
        first_ = value;
    }
    bool GetSecond() const { return second_; }
    void SetSecond(bool value)
    {
        Events().push_back(GetName().str() + ".Second");
        second_ = value;
    }
    Graphics::TFont* GetFont() const { return font_.get(); }
    // Assign copies into the font already held, so the address is the same after this setter as
    // before it. A comparison of addresses therefore can't show that the setter ran; the event
    // can.
    void SetFont(Graphics::TFont* value)
    {
        Events().push_back(GetName().str() + ".SetFont");
        font_->Assign(value);
    }
    TBitmap* GetPicture() const { return picture_.get(); }
    void SetPicture(TBitmap* value)
    {
        Events().push_back(GetName().str() + ".SetPicture");
        picture_->Assign(value);
    }

    static const Typinfo::TPropList* OwnProperties()
    {
        using Typinfo::MakeProp;
        // The rows stand in the order First, Font, Picture, Second, and
        // LinesApplyInTableOrderAndOwnedComponentsAreLoadedFirst relies on First preceding Second.
        // Moving those rows changes the trace it expects. The list is static because callers are
        // given a pointer to it.
        static const Typinfo::TPropList list{{
            MakeProp<&TProbe::GetFirst, &TProbe::SetFirst>("First", Typinfo::IntegerTypeInfo(), "GetFirst", "SetFirst",
                                                           0),
            MakeProp<&TProbe::GetFont, &TProbe::SetFont>(
                "Font", Typinfo::ClassTypeInfo("TFont", &Graphics::TFont::StaticClass), "GetFont", "SetFont"),
            MakeProp<&TProbe::GetPicture, &TProbe::SetPicture>(
                "Picture", Typinfo::ClassTypeInfo("TBitmap", &TBitmap::StaticClass), "GetPicture", "SetPicture"),
            MakeProp<&TProbe::GetSecond, &TProbe::SetSecond>("Second", Typinfo::BooleanTypeInfo(), "GetSecond",
                                                             "SetSecond", 0),
        }};
        return &list;
    }

protected:
    // The event is added after the inherited Loaded has returned, so "Child.Loaded" ahead of
    // "Root.Loaded" means the child had finished that step before the root reached this line.
    void Loaded() override
    {
        TComponent::Loaded();
        Events().push_back(GetName().str() + ".Loaded");
    }

private:
    int first_ = 0;
    bool second_ = false;
    // Members are initialised in the order of their declaration. font_ and picture_ must stay
    // above ConstructedFont and ConstructedPicture, whose initialisers call get() on them.
    std::unique_ptr<Graphics::TFont> font_ = std::make_unique<Graphics::TFont>();
    std::unique_ptr<TBitmap> picture_ = std::make_unique<TBitmap>();

public:
    // These two pointers own nothing; they record which objects the constructor made. A reader
    // that swapped in a font or bitmap of its own would make GetFont or GetPicture differ from
    // them.
    const Graphics::TFont* const ConstructedFont = font_.get();
    const TBitmap* const ConstructedPicture = picture_.get();
};

// The lambda lets the reader create a TProbe from its class name alone, and OwnProperties supplies
// the table it looks properties up in. The class must still be registered before a text can name
// it, which ProbeForms does for each test.
QV_DEFINE_CLASS(
    TProbe, Classes::TComponent, "FormTextTest",
    [](Classes::TComponent* owner) -> Classes::TComponent* { return new TProbe(owner); }, &TProbe::OwnProperties)

}  // namespace FormTextProbe

namespace {

using FormTextProbe::Events;
using FormTextProbe::TProbe;
using Graphics::TBitmap;
using Ledscroller::TLedScroller;
using QvTest::AddScroller;
using QvTest::NewForm;
using QvTest::ReadForm;
using QvTest::TextOf;

void ExpectSamePixels(const TBitmap& expected, const TBitmap& actual, const std::string& path)
{
    // Sizes come first because std::equal reads the expected width from both rows and would run
    // past a narrower actual one. A failed ASSERT leaves just this helper; the calling test goes
    // on.
    ASSERT_EQ(expected.GetWidth(), actual.GetWidth()) << path;
    ASSERT_EQ(expected.GetHeight(), actual.GetHeight()) << path;
    for (int y = 0; y < expected.GetHeight(); ++y)
        EXPECT_TRUE(std::equal(expected.ScanLine(y), expected.ScanLine(y) + expected.GetWidth(), actual.ScanLine(y)))
            << path << " row " << y;
}

// Every published value, through the tables alone, and the pixels of pictures.
void ExpectSamePublished(const System::TObject& expected, const System::TObject& actual, const std::string& path)
{
    // Walks the table of the expected object's class and reads both objects through the same rows,
    // so a property added to a class is compared without a change here. actual must be of that
    // class or one derived from it.
    for (const Typinfo::TPropInfo* row : Typinfo::GetPropList(expected.ClassType())) {
        // The path grows with each level: "Board." and the row Font give "Board.Font", the
        // recursion adds a dot, and a wrong height is then reported as "Board.Font.Height".
        const std::string name = path + row->Name;
        // The branches run ordinal, string, object. The last one takes for granted that the row
        // has GetObject and that it returns an object on both sides, so another kind of row needs
        // its own branch before it.
        if (row->GetOrd)
            EXPECT_EQ(row->GetOrd(expected), row->GetOrd(actual)) << name;
        else if (row->GetStr)
            EXPECT_EQ(row->GetStr(expected).str(), row->GetStr(actual).str()) << name;
        else
            ExpectSamePublished(*row->GetObject(expected), *row->GetObject(actual), name + ".");
    }
    // The table of a bitmap doesn't bring its pixels into the comparison, so they are compared
    // here, at whatever depth the bitmap was reached. The cast of actual is to a reference and
    // throws std::bad_cast if it is no bitmap.
    if (const auto* picture = dynamic_cast<const TBitmap*>(&expected))
        ExpectSamePixels(*picture, dynamic_cast<const TBitmap&>(actual), path);
}

void Paint(TBitmap& picture, int width, const std::vector<Graphics::TColor>& pixels)
{
    // The height follows from the number of pixels, which must be a multiple of width. Six pixels
    // at width 3 make 3 x 2, and pixel 4 goes to row 4 / 3 = 1, column 4 % 3 = 1.
    picture.SetSize(width, static_cast<int>(pixels.size()) / width);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        picture.ScanLine(static_cast<int>(i) / width)[i % width] = static_cast<std::uint32_t>(pixels[i]);
}

using FormText = QvTest::TFormClasses;

TEST_F(FormText, AFormAtItsDefaultsWritesOnlyWhatTheTableSaysToStore)
{
    auto form = NewForm();
    AddScroller(*form, "LedScroller1");
    // The whole text is compared, so the order of the lines, the indentation and the omissions all
    // count. Hint and Text are written even when empty, while Color, Visible, ScrollTimer and the
    // pictures are left out.
    EXPECT_EQ(TextOf(*form),
              "object Form1: TForm\n"
              "  Left = 0\n"
              "  Top = 0\n"
              "  Width = 320\n"
              "  Height = 120\n"
              "  Hint = ''\n"
              "  Caption = 'Form1'\n"
              "  object LedScroller1: TLedScroller\n"
              "    Left = 0\n"
              "    Top = 0\n"
              "    Width = 100\n"
              "    Height = 24\n"
              "    Hint = ''\n"
              "    Font.Charset = 1\n"
              "    Font.Color = clWindowText\n"
              "    Font.Height = -11\n"
              "    Font.Name = 'Sans'\n"
              "    Font.Style = 0\n"
              "    Text = ''\n"
              "  end\n"
              "end\n");
}

TEST_F(FormText, EveryPropertyChangedFromItsDefaultComesBack)
{
    auto form = NewForm();
    TLedScroller& led = *AddScroller(*form, "Board");
    led.SetTag(3);
    led.SetBounds(5, 6, 70, 20);
    led.SetCursor(-2);
    led.SetHint("Tip");
    led.SetHelpContext(7);
    led.SetAlign(Controls::alBottom);
    led.SetColor(Graphics::clRed);
    led.SetVisible(false);
    Graphics::TFont font;
    font.SetName("DejaVu Sans Mono");
    font.SetHeight(-13);
    font.SetStyle(Graphics::fsBold | Graphics::fsItalic);
    font.SetColor(Graphics::clNavy);
    font.SetCharset(0);
    font.SetPitch(Graphics::fpFixed);
    led.SetFont(&font);
    led.SetBottomEdge(0);
    led.SetRightEdge(-2);
    TBitmap on;
    // Six pixels at width 3 give two rows. Each of the three colour bytes is full in one pixel by
    // itself, and 0x123456 has three different bytes, so swapped channels or rows would show after
    // the reload.
    Paint(on, 3, {0x0000FF, 0x00FF00, 0xFF0000, 0x000000, 0xFFFFFF, 0x123456});
    led.SetImageLedOn(&on);
    TBitmap off;
    Paint(off, 2, {0x010203, 0x040506});
    led.SetImageLedOff(&off);
    led.SetScrolled(true);
    led.SetActive(true);
    led.ScrollTimer = 250;
    // Covers three spellings at once: the quote is doubled, the tab becomes #9 and byte E9 becomes
    // #233, which gives 'It''s'#9#233'!'. The "!" also ends the C++ hex escape, as it is no hex
    // digit.
    led.SetText("It's\t\xE9!");
    led.SetTransparentBitmaps(true);

    const std::string text = TextOf(*form);
    // Guards the list of setters above: a stored property that nobody changed and that is omitted
    // at its default fails here by name, so a newly published one needs a setter call in this
    // test.
    for (const Typinfo::TPropInfo* row : Typinfo::GetPropList(TLedScroller::StaticClass())) {
        if (row->Stored == Typinfo::TStoredKind::Never) continue;
        // Four spaces are the indentation of the scroller's lines, so the form's own "  Left = 0"
        // can't stand in for the scroller's Left. A held object has no line of its own and is
        // found by its prefix, as in "    Font.".
        EXPECT_NE(text.find(std::string("    ") + row->Name + (row->GetObject ? "." : " = ")), std::string::npos)
            << row->Name << " is missing from\n"
            << text;
    }
    EXPECT_NE(text.find("    Text = 'It''s'#9#233'!'\n"), std::string::npos) << text;
    EXPECT_NE(text.find("    Font.Pitch = fpFixed\n"), std::string::npos) << text;

    const auto reloaded = ReadForm(text);
    auto* copy = dynamic_cast<TLedScroller*>(reloaded->FindComponent("Board"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetParent(), reloaded.get());
    // Two checks that complement each other: the tables compare the values as the getters give
    // them, and writing the copy again must give the same text, so a save after a reload changes
    // nothing.
    ExpectSamePublished(led, *copy, "Board.");
    EXPECT_EQ(TextOf(*reloaded), text);
}

TEST_F(FormText, ColourReadsBackAsSavedWhateverTheParentsColour)
{
    struct Case {
        bool parentColor;
        Graphics::TColor color;  // set when ParentColor is off
        Graphics::TColor formColor;
    };
    using namespace Graphics;
    // The pairs with equal colours matter most: clRed on a clRed form with ParentColor off must
    // come back as its own colour. A writer that dropped a colour for matching the parent's would
    // lose that.
    for (const Case& c :
         {Case{false, clWindow, clRed}, Case{false, clWindow, clBtnFace}, Case{false, clWindow, clWindow},
          Case{false, clRed, clBtnFace}, Case{false, clRed, clRed}, Case{false, clBtnFace, clRed}, Case{true, 0, clRed},
          Case{true, 0, clWindow}, Case{true, 0, clBtnFace}}) {
        SCOPED_TRACE(testing::Message() << "ParentColor " << c.parentColor << ", Color " << std::hex << c.color
                                        << ", form " << c.formColor);
        auto form = NewForm();
        form->SetColor(c.formColor);
        TLedScroller& led = *AddScroller(*form, "Board");
        if (c.parentColor)
            led.SetParentColor(true);
        else
            led.SetColor(c.color);
        const std::string text = TextOf(*form);
        const auto reloaded = ReadForm(text);
        const auto& copy = dynamic_cast<const TLedScroller&>(*reloaded->FindComponent("Board"));
        EXPECT_EQ(copy.GetParentColor(), c.parentColor);
        // With ParentColor on, the colour expected is the form's, and the 0 in the case is merely
        // a filler that no setter receives.
        EXPECT_EQ(copy.GetColor(), c.parentColor ? c.formColor : c.color);
        EXPECT_EQ(TextOf(*reloaded), text);
    }
}

TEST_F(FormText, AReloadedFormWithActiveAndScrolledOnScrolls)
{
    // Scrolled comes first in the file: the table's order applies Active before it all the same.
    const auto form = ReadForm(
        "object Form1: TForm\n"
        "  Width = 60\n"
        "  Height = 30\n"
        "  object LedScroller1: TLedScroller\n"
        "    Scrolled = True\n"
        "    Active = True\n"
        "    ScrollTimer = 1\n"
        "    Text = '12'\n"
        "  end\n"
        "end\n");
    auto& led = dynamic_cast<TLedScroller&>(*form->FindComponent("LedScroller1"));
    // Stops here if the thread never started, as the loop below would otherwise wait its full ten
    // seconds for a position that can't change.
    ASSERT_TRUE(led.GetScrollThread()->GetStarted());
    EXPECT_FALSE(led.GetScrollThread()->GetSuspended());
    // No message loop runs in a test, so this one handles the messages itself until the position
    // leaves 0. The deadline turns a scroller that stands still into a failure instead of a hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (led.GetPosition() == 0 && std::chrono::steady_clock::now() < deadline) Forms::Application->HandleMessage(50);
    EXPECT_GT(led.GetPosition(), 0);
}

TEST_F(FormText, ReadingFillsTheControlsFontAndPicturesWithoutItsSetters)
{
    TBitmap picture;
    Paint(picture, 2, {0x0000FF, 0x00FF00});
    std::ostringstream png;
    picture.SaveToPngStream(png);
    const auto form = ReadForm(
        "object Form1: TForm\n  object LedScroller1: TLedScroller\n"
        "    Font.Name = 'DejaVu Serif'\n"
        "    Font.Style = [fsBold, fsItalic]\n"
        "    ImageLedOff.Data = {" +
        [&] {
            std::string hex;
            for (const unsigned char c : png.str()) {
                // Each byte gives two digits, the high half first: 0x89 becomes digits[8] and
                // digits[9], "89". The loop variable is unsigned because a negative char would
                // give a negative index.
                static const char digits[] = "0123456789ABCDEF";
                hex += digits[c >> 4];
                hex += digits[c & 15];
            }
            return hex;
        }() +
        "}\n  end\nend\n");
    auto& led = dynamic_cast<TLedScroller&>(*form->FindComponent("LedScroller1"));
    EXPECT_EQ(led.GetFont()->GetName().str(), "DejaVu Serif");
    EXPECT_EQ(led.GetFont()->GetStyle(), Graphics::fsBold | Graphics::fsItalic);
    // SetFont would have copied the font into the canvas as well.
    EXPECT_EQ(led.GetCanvas()->GetFont()->GetName().str(), "Sans");
    ExpectSamePixels(picture, *led.GetImageLedOff(), "ImageLedOff");
}

class ProbeForms : public testing::Test {
protected:
    void SetUp() override
    {
        // The reader finds classes by their registered name, so this must precede the first
        // ReadComponentText. TearDown takes the class out again, which keeps TProbe from being
        // known to other tests.
        Classes::RegisterClass(TProbe::StaticClass());
        Events().clear();
    }
    void TearDown() override { Classes::UnregisterClass(TProbe::StaticClass()); }
};

TEST_F(ProbeForms, LinesApplyInTableOrderAndOwnedComponentsAreLoadedFirst)
{
    const std::unique_ptr<Classes::TComponent> root(
        Forms::ReadComponentText("object Root: TProbe\n"
                                 "  Second = True\n"
                                 "  object Child: TProbe\n"
                                 "    Second = False\n"
                                 "    First = 2\n"
                                 "  end\n"
                                 "  First = 1\n"
                                 "end\n",
                                 nullptr, nullptr));
    // Root's First stands after the child in the text and yet is applied before anything of the
    // child's. So a component's own lines are gathered to its end and applied in table order, then
    // its children's, and Loaded runs from the inside out.
    EXPECT_EQ(Events(), (std::vector<std::string>{"Root.First", "Root.Second", "Child.First", "Child.Second",
                                                  "Child.Loaded", "Root.Loaded"}));
    EXPECT_EQ(Typinfo::GetOrdProp(*root, "First"), 1);
    EXPECT_EQ(root->ComponentCount(), 1);
}

TEST_F(ProbeForms, HeldObjectsAreFilledInPlaceNeverHandedToTheSetter)
{
    const std::unique_ptr<Classes::TComponent> root(
        Forms::ReadComponentText("object Root: TProbe\n"
                                 "  Picture.Data = {\n"
                                 "    424D3A000000000000003600000028000000010000000100000001002000\n"
                                 "    000000000400000000000000000000000000000000000000FF00FF00\n"
                                 "  }\n"
                                 "  Font.Height = -20\n"
                                 "end\n",
                                 nullptr, nullptr));
    const auto& probe = dynamic_cast<const TProbe&>(*root);
    // With Loaded as the sole event, neither SetFont nor SetPicture was called, although the text
    // gives values for both objects. The addresses checked next show that neither object was
    // replaced by another route.
    EXPECT_EQ(Events(), std::vector<std::string>{"Root.Loaded"});
    EXPECT_EQ(probe.GetFont(), probe.ConstructedFont);
    EXPECT_EQ(probe.GetPicture(), probe.ConstructedPicture);
    EXPECT_EQ(probe.GetFont()->GetHeight(), -20);
    ASSERT_EQ(probe.GetPicture()->GetWidth(), 1);
    EXPECT_EQ(probe.GetPicture()->ScanLine(0)[0], 0xFF00FFu);
}

}  // namespace
