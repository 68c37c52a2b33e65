// Faulty form files: each names its line and column, and the form open in the designer stays as
// it was.
#include <gtest/gtest.h>

#include <quorventa/Streaming.hpp>

#include "DesignerFixtures.hpp"
#include <quorventa/ledScroller.h>

namespace {

// Error is compared whole, not searched for, so a change to the wording, the quoting or the
// position in a message has to be made in the table too. Label appears just in the output of a
// failed check.
struct TMalformedCase {
    const char* Label;
    std::string Text;
    std::string Error;  // after "FILE: "
};

// An object holding a scroller with one property line, the fault being on line 3.
std::string ScrollerWith(const std::string& line)
{
    return "object Form1: TForm\n  object LedScroller1: TLedScroller\n    " + line + "\n  end\nend\n";
}

std::string Nested(int depth)
{
    std::string text;
    for (int level = 1; level <= depth; ++level)
        text += std::string(2 * (level - 1), ' ') + "object Part" + std::to_string(level) +
                (level == 1 ? ": TForm\n" : ": TLedScroller\n");
    // The objects are closed from the innermost outwards so that each end lines up with its own
    // object line. The text is therefore well formed at any depth, and the depth is its one fault.
    for (int level = depth; level >= 1; --level) text += std::string(2 * (level - 1), ' ') + "end\n";
    return text;
}

// The first line is 20 bytes long, so the byte beyond the limit stands on the second.
std::string Oversized()
{
    std::string text = "object Form1: TForm\n  Caption = '";
    // The x's alone are as many as the limit allows, so the lines around them push the text over
    // it. Byte 16777217 of the text is byte 16777217 - 20 = 16777197 of the second line, which is
    // MaxFormTextBytes - 19.
    text += std::string(Forms::MaxFormTextBytes, 'x');
    return text + "'\nend\n";
}

const std::vector<TMalformedCase>& Cases()
{
    // Positions point at the fault itself, not at the value that holds it: Text = 'caf\xE9' opens
    // its string in column 12 but is reported at 16. Text that ends after a line break is reported
    // at column 1 of the next line. The nesting and size cases build their input from the
    // constants in Forms, but their messages spell out 32 levels and 16777216 bytes, so changing a
    // limit means changing those as well.
    static const std::vector<TMalformedCase> cases{
        {"empty", "", "line 1, column 1: expected 'object', found the end of the text"},
        {"no object keyword", "thing Form1: TForm\nend\n", "line 1, column 1: expected 'object', found thing"},
        {"no colon", "object Form1 TForm\nend\n", "line 1, column 14: expected ':', found 'T'"},
        {"unknown class", "object Form1: TNoSuch\nend\n", "line 1, column 15: class TNoSuch is not registered"},
        {"root not a form", "object Form1: TLedScroller\nend\n",
         "line 1, column 15: class TLedScroller is not a TForm that can be created"},
        {"no end", "object Form1: TForm\n  Caption = 'x'\n",
         "line 3, column 1: expected 'end' of object Form1, found the end of the text"},
        {"text after the end", "object Form1: TForm\nend\nend\n",
         "line 3, column 1: expected the end of the text after the root's 'end', found 'e'"},
        {"unknown property", "object Form1: TForm\n  Colour = clRed\nend\n",
         "line 2, column 3: TForm has no property Colour"},
        {"no equals sign", "object Form1: TForm\n  Caption 'x'\nend\n", "line 2, column 11: expected '=', found '''"},
        {"two values", "object Form1: TForm\n  Width = 1 2\nend\n",
         "line 2, column 13: expected the end of the line, found '2'"},
        {"string for an integer", ScrollerWith("BottomEdge = '3'"),
         "line 3, column 18: property BottomEdge of type Integer cannot take a string"},
        {"integer for a string", ScrollerWith("Text = 12"),
         "line 3, column 12: property Text of type AnsiString cannot take an integer"},
        {"unknown enumeration value", ScrollerWith("Active = Yes"),
         "line 3, column 14: Invalid value Yes for property Active"},
        {"integer beyond 32 bits", ScrollerWith("BottomEdge = 2147483648"),
         "line 3, column 18: Value 2147483648 is out of range for property BottomEdge (-2147483648..2147483647)"},
        {"integer below 32 bits", ScrollerWith("RightEdge = -2147483649"),
         "line 3, column 17: Value -2147483649 is out of range for property RightEdge (-2147483648..2147483647)"},
        {"letters in a number", ScrollerWith("ScrollTimer = 12ms"), "line 3, column 21: unexpected 'm' in a number"},
        {"unknown colour", ScrollerWith("Color = clPlaid"),
         "line 3, column 13: Invalid value clPlaid for property Color"},
        {"negative width", ScrollerWith("Width = -1"),
         "line 3, column 13: Width -1 of TLedScroller 'LedScroller1' is negative"},
        {"open string", ScrollerWith("Text = 'abc"), "line 3, column 12: string is not closed on its line"},
        {"8-bit character in quotes", ScrollerWith("Text = 'caf\xE9'"),
         "line 3, column 16: character U+00E9 in quotes: write it outside the quotes as #233, as in 'caf'#233"},
        {"character code beyond 255", ScrollerWith("Text = 'a'#256"),
         "line 3, column 15: character code is beyond #255"},
        {"given twice", ScrollerWith("Text = 'a'\n    Text = 'b'"), "line 4, column 5: property Text is given twice"},
        {"value for an object", ScrollerWith("Font = 'Sans'"),
         "line 3, column 12: property Font holds an object: store its properties, as in Font.Name = ..."},
        {"property of a plain value", ScrollerWith("Visible.Mode = 1"),
         "line 3, column 13: property Visible of type Boolean has no property Mode"},
        {"unknown sub-property", ScrollerWith("Font.Family = 'Sans'"),
         "line 3, column 10: TFont has no property Family"},
        {"font height past the largest", ScrollerWith("Font.Height = -1025"),
         "line 3, column 19: Font height -1025 is outside -1024..1024"},
        {"property never stored", ScrollerWith("Font.Size = 10"),
         "line 3, column 10: property Font.Size is not stored in forms"},
        {"name as a property", ScrollerWith("Name = 'Other'"),
         "line 3, column 5: property Name is not stored in forms"},
        {"data that is not a picture", ScrollerWith("ImageLedOn.Data = { 0102 }"),
         "line 3, column 23: ImageLedOn.Data is not a picture: Picture data of 2 bytes is neither BMP nor PNG"},
        {"half a byte", ScrollerWith("ImageLedOn.Data = { 010 }"),
         "line 3, column 28: expected the second hexadecimal digit of a byte, found ' '"},
        {"open binary data", "object Form1: TForm\n  object LedScroller1: TLedScroller\n    ImageLedOn.Data = { 01\n",
         "line 3, column 23: binary data is not closed by '}'"},
        {"data as a string", ScrollerWith("ImageLedOn.Data = '01'"),
         "line 3, column 23: ImageLedOn.Data takes binary data in braces, not a string"},
        {"same name twice",
         "object Form1: TForm\n  object A: TLedScroller\n  end\n  object A: TLedScroller\n  end\nend\n",
         "line 4, column 10: A component named A already exists"},
        {"invalid name", "object 1Form: TForm\nend\n", "line 1, column 8: expected a component name, found '1'"},
        {"class that is not a component", "object Form1: TForm\n  object F: TFont\n  end\nend\n",
         "line 2, column 13: class TFont is not registered"},
        {"nested too deeply", Nested(Forms::MaxFormNesting + 1),
         "line 33, column 65: objects are nested deeper than 32 levels"},
        {"larger than the limit", Oversized(),
         "line 2, column " + std::to_string(Forms::MaxFormTextBytes - 19) +
             ": form text is larger than 16777216 bytes"},
    };
    return cases;
}

using MalformedForms = QvTest::TDesignerTest;

TEST_F(MalformedForms, EachNamesItsPlaceAndTheOpenFormStaysAsItWas)
{
    designer_.NewForm();
    designer_.Add("TLedScroller");
    // A text other than the default makes a form that was emptied or rebuilt visible in the
    // comparison below. The value carries its own quotes because SetProperty is given it as it
    // would stand in a form file.
    designer_.SetProperty("LedScroller1.Text", "'kept'");
    // Both the address and the text are kept: the address shows whether another form took this
    // one's place, the text whether the same form was altered.
    Forms::TForm* const open = designer_.GetForm();
    const std::string before = QvTest::TextOf(*open);
    // All cases run against one designer and one form, so a case that leaves something behind also
    // shows in the checks of those after it.
    for (const TMalformedCase& malformed : Cases()) {
        const std::string file = folder_.Write("bad.txt", malformed.Text);
        try {
            designer_.Open(file);
            // Reached only when Open returned normally. An exception of a type other than
            // EReadError isn't caught here and ends the test, so the type of the error is checked
            // as well.
            ADD_FAILURE() << malformed.Label << ": no error";
        } catch (const Sysutils::EReadError& error) {
            EXPECT_EQ(error.Message(), file + ": " + malformed.Error) << malformed.Label;
        }
        // Stands after the try block so that it is checked whether or not Open threw.
        EXPECT_EQ(designer_.GetForm(), open) << malformed.Label;
        EXPECT_EQ(QvTest::TextOf(*open), before) << malformed.Label;
    }
}

}  // namespace
