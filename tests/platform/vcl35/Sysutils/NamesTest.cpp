// The one definition of an identifier, of ASCII case folding and of a quoted name in a message.
#include <string_view>

#include <gtest/gtest.h>

#include <quorventa/Sysutils.hpp>

namespace {

// The builders of module resources check their names while compiling.
static_assert(Sysutils::IsValidIdent("Quorventa_2"));
static_assert(Sysutils::SameText("RCDATA", "rcData"));

struct TIdentCase {
    std::string_view Name;
    bool Valid;
};

TEST(Names, IdentifiersAreAsciiLettersDigitsAndUnderscoresNotStartingWithADigit)
{
    const TIdentCase cases[] = {
        {"TLedScroller", true}, {"_", true},      {"a1", true},       {"", false},    {"1a", false},
        {"a b", false},         {"Led-1", false}, {"caf\xE9", false}, {"a.b", false}, {"\xC3\xA9", false},
    };
    for (const TIdentCase& each : cases) EXPECT_EQ(Sysutils::IsValidIdent(each.Name), each.Valid) << each.Name;
}

TEST(Names, CaseFoldsAsciiLettersOnly)
{
    EXPECT_TRUE(Sysutils::SameText("Form1.Caption", "FORM1.caption"));
    EXPECT_FALSE(Sysutils::SameText("Form1", "Form"));
    EXPECT_FALSE(Sysutils::SameText("\xC9t\xE9", "\xE9T\xE9"));  // É and é in cp1252 stay apart
    EXPECT_FALSE(Sysutils::SameText("[", "{"));                  // 0x5B and 0x7B are no letters
    EXPECT_EQ(Sysutils::UpperCase("quorventa.bpl \xE9"), "QUORVENTA.BPL \xE9");
    EXPECT_EQ(Sysutils::LowerCase("Quorventa@[Z]"), "quorventa@[z]");
    EXPECT_TRUE(Sysutils::EndsWithText("board.PNG", ".png"));
    EXPECT_FALSE(Sysutils::EndsWithText("png", ".png"));
}

TEST(Names, AMessageQuotesANameBetweenSingleQuotesAsItIs)
{
    EXPECT_EQ(Sysutils::Quoted("board.txt"), "'board.txt'");
    EXPECT_EQ(Sysutils::Quoted(""), "''");
    EXPECT_EQ(Sysutils::Quoted("it's"), "'it's'");
}

}  // namespace
