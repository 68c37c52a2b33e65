// The process's ANSI code page: what its bytes are, what converts to and from them, and how UTF-8
// text is read as characters.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <CodePageScope.hpp>
#include <quorventa/System.hpp>

namespace {

using QvTest::TCodePageScope;

// Converts text between UTF-8 and the process's ANSI code page and steps through UTF-8 one
// character at a time. Utf8ToAnsi, AnsiToUtf8 and CharacterCount take no page argument, so the
// tests that call them hold a TCodePageScope while they do. NextCharacter is given its page and
// moves the caller's offset. Tables of cases drive the round trips and the broken sequences.
struct TConversion {
    int CodePage;
    const char* Utf8;
    const char* Ansi;
};

std::ostream& operator<<(std::ostream& out, const TConversion& c) { return out << c.CodePage << " " << c.Utf8; }

class CodePageConversionTest : public testing::TestWithParam<TConversion> {};

TEST_P(CodePageConversionTest, Utf8BecomesThePagesBytesAndBack)
{
    const TCodePageScope scope(GetParam().CodePage);
    EXPECT_EQ(GetParam().Ansi, System::Utf8ToAnsi(GetParam().Utf8).str());
    EXPECT_EQ(GetParam().Utf8, System::AnsiToUtf8(GetParam().Ansi));
}

// Byte 0x80 is the euro sign in 1252 and Ђ in 1251, so a conversion that used the wrong page would
// show. Literals are split after an escape such as \xDF because the following e is a hex digit and
// would join it. In the UTF-8 row the bytes pass through unchanged.
INSTANTIATE_TEST_SUITE_P(Pages, CodePageConversionTest,
                         testing::Values(TConversion{1252, "Straße €",
                                                     "Stra\xDF"
                                                     "e \x80"},
                                         TConversion{1252, "garçon œuvre", "gar\xE7on \x9Cuvre"},
                                         TConversion{1250, "Zażółć gęślą", "Za\xBF\xF3\xB3\xE6 g\xEA\x9Cl\xB9"},
                                         TConversion{1251, "Съешь ещё Ђ", "\xD1\xFA\xE5\xF8\xFC \xE5\xF9\xB8 \x80"},
                                         TConversion{1253, "Ξεσκεπάζω Ώ", "\xCE\xE5\xF3\xEA\xE5\xF0\xDC\xE6\xF9 \xBF"},
                                         TConversion{System::CodePageUtf8, "Straße Ж ℊ 😀", "Straße Ж ℊ 😀"}));

TEST(CodePageTest, ACharacterWithoutAFormIsNamedWithThePage)
{
    for (const auto& [page, name] : {std::pair{1252, "Windows-1252"}, {1251, "Windows-1251"}, {1253, "Windows-1253"}}) {
        const TCodePageScope scope(page);
        try {
            System::Utf8ToAnsi("a\xE2\x84\x8A");  // U+210A
            // Reached only when nothing was thrown; the failure is noted and the remaining pages
            // still run.
            ADD_FAILURE() << page;
        } catch (const Sysutils::EConvertError& error) {
            EXPECT_STREQ((std::string("Character U+210A has no ") + name + " form").c_str(), error.what());
        }
    }
}

TEST(CodePageTest, InputThatIsNoUtf8IsRefusedUnderEveryPage)
{
    for (const int page : {1252, System::CodePageUtf8}) {
        const TCodePageScope scope(page);
        EXPECT_THROW(System::Utf8ToAnsi("ab\xE2\x82"), Sysutils::EConvertError) << page;
        // By plain bit arithmetic ED A0 80 would give U+D800, and C0 AF in the next line would
        // give 0x2F, the slash.
        EXPECT_THROW(System::Utf8ToAnsi("\xED\xA0\x80"), Sysutils::EConvertError) << page << ": a surrogate";
        EXPECT_THROW(System::Utf8ToAnsi("\xC0\xAF"), Sysutils::EConvertError) << page << ": overlong";
    }
}

TEST(CodePageTest, UndefinedCodesReadAsTheReplacementCharacter)
{
    const TCodePageScope scope(1253);
    // 0xAA has no character in page 1253, so it comes back as U+FFFD, which is EF BF BD in UTF-8,
    // and its neighbours survive.
    EXPECT_EQ(
        "a\xEF\xBF\xBD"
        "b",
        System::AnsiToUtf8("a\xAA"
                           "b"));
}

TEST(CodePageTest, PagesAreFoundByTheirNames)
{
    for (const char* name : {"utf-8", "UTF8", "65001"}) EXPECT_EQ(System::CodePageUtf8, System::CodePageOfName(name));
    for (const char* name : {"1251", "cp1251", "Windows-1251", "CP1251"}) EXPECT_EQ(1251, System::CodePageOfName(name));
    // A well-formed number is not enough: 1254 and 437 are refused as pages, and 99999999999 does
    // not fit a 32-bit int.
    for (const char* name : {"", "cp", "1254", "437", "latin1", "99999999999", "-1252"})
        EXPECT_THROW(System::CodePageOfName(name), Sysutils::EConvertError) << name;
    EXPECT_THROW(System::SetAnsiCodePage(932), Sysutils::EConvertError);
}

struct TBrokenText {
    const char* Name;
    std::vector<char> Bytes;
    std::u32string Characters;
};

std::ostream& operator<<(std::ostream& out, const TBrokenText& c) { return out << c.Name; }

class BrokenUtf8Test : public testing::TestWithParam<TBrokenText> {};

// The bytes sit in a block of their own size, so that a read past them is caught by the sanitizer.
TEST_P(BrokenUtf8Test, EachBrokenSequenceIsOneReplacementCharacter)
{
    const std::vector<char>& bytes = GetParam().Bytes;
    const auto heap = std::make_unique<char[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), heap.get());
    // The length is passed along because the block has no terminating zero.
    const std::string_view text(heap.get(), bytes.size());
    std::u32string read;
    // The loop has no step of its own: NextCharacter must advance the offset even on a broken
    // sequence, or this would not end.
    for (std::size_t offset = 0; offset < text.size();)
        read += System::NextCharacter(text, offset, System::CodePageUtf8);
    EXPECT_EQ(GetParam().Characters, read);
    const TCodePageScope scope(System::CodePageUtf8);
    // Counting must agree with reading: a broken sequence counts as the one replacement character
    // it is read as.
    EXPECT_EQ(GetParam().Characters.size(), System::CharacterCount(text));
}

// Bytes that begin a valid sequence share one replacement: E2 82 before b gives one. C0 can begin
// none, and ED cannot be followed by A0, so there the bytes are replaced singly: two for C0 AF,
// three for ED A0 80.
INSTANTIATE_TEST_SUITE_P(
    Sequences, BrokenUtf8Test,
    testing::Values(TBrokenText{"Whole", {'a', '\xC3', '\x9F', '\xF0', '\x9F', '\x98', '\x80'}, U"aß😀"},
                    TBrokenText{"CutAtTheEnd", {'a', 'b', '\xE2', '\x82'}, U"ab\uFFFD"},
                    TBrokenText{"CutInside", {'a', '\xE2', '\x82', 'b'}, U"a\uFFFDb"},
                    TBrokenText{"LeadAlone", {'\xF0'}, U"\uFFFD"},
                    TBrokenText{"StrayContinuations", {'\x80', '\xBF'}, U"\uFFFD\uFFFD"},
                    TBrokenText{"Overlong", {'\xC0', '\xAF', 'x'}, U"\uFFFD\uFFFDx"},
                    TBrokenText{"Surrogate", {'\xED', '\xA0', '\x80'}, U"\uFFFD\uFFFD\uFFFD"},
                    TBrokenText{"BeyondUnicode", {'\xF4', '\x90', '\x80', '\x80'}, U"\uFFFD\uFFFD\uFFFD\uFFFD"},
                    TBrokenText{"TwoCutOnes", {'\xE2', '\x82', '\xE2', '\x82', 'z'}, U"\uFFFD\uFFFDz"}));

TEST(CodePageTest, SingleBytePagesCountBytes)
{
    const TCodePageScope scope(1251);
    // The same bytes read as UTF-8 would make three characters: C6 alone, E2 82 cut short, and z.
    EXPECT_EQ(4u, System::CharacterCount("\xC6\xE2\x82z"));
}

}  // namespace
