// The system's error texts as messages give them: no place for a name is left empty.
#include <windows.h>

#include <gtest/gtest.h>

#include "Utf16Win32Internal.hpp"

namespace {

// Fills the places for names in the system's error texts, first in a real text with and without a
// name, then in fixed ones through WithInserts. One or two digits after the percent sign make an
// insert, so %12 is replaced whole, while %0 and a bare percent sign stay.
TEST(SystemErrorText, TheNameGoesWhereTheSystemsTextKeepsAPlaceForIt)
{
    const std::string named = Sysutils::Detail::SystemErrorText(ERROR_BAD_EXE_FORMAT, "'x.bpl'");
    EXPECT_EQ(named.find('%'), std::string::npos) << named;
    EXPECT_NE(named.find("'x.bpl'"), std::string::npos) << named;
    const std::string unnamed = Sysutils::Detail::SystemErrorText(ERROR_BAD_EXE_FORMAT);
    // With no name given, the raw %1 must still not show.
    EXPECT_EQ(unnamed.find('%'), std::string::npos) << unnamed;
}

TEST(SystemErrorText, InsertsUpToTwoDigitsAreReplacedAndOtherPercentSignsKept)
{
    const struct {
        const char* Message;
        const char* Shown;
    } cases[] = {{"Bad EXE format for %1.", "Bad EXE format for N."},
                 {"%1 needs %2", "N needs N"},
                 {"at %12!", "at N!"},
                 {"100% done, %0 kept", "100% done, %0 kept"}};
    for (const auto& each : cases) EXPECT_EQ(Sysutils::Detail::WithInserts(each.Message, "N"), each.Shown);
}

}  // namespace
