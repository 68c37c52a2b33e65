// qvpkg on Linux reads the win32 build's PE modules as it reads this build's ELF ones: the same
// resources byte for byte, the same package information, and the package's own exports.
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Programs.hpp"
#include "Win32Build.hpp"

namespace {

// Drops the line breaks. A final line break adds no empty last line, an empty text gives no lines,
// and a blank line in the middle stays as an empty string.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> Sorted(std::vector<std::string> lines)
{
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The expectation is not fatal: when qvpkg fails, its error text is reported and whatever it
// printed is still returned, so the calling test goes on with that.
std::string Qvpkg(const std::vector<std::string>& arguments)
{
    const QvTest::TProgramRun run = QvTest::RunProgram(QV_QVPKG, arguments);
    EXPECT_EQ(run.ExitCode, 0) << run.Errors;
    return run.Output;
}

class QvpkgPeModulesTest : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override { QV_SKIP_WITHOUT_WIN32_FILE(GetParam()); }
    std::string Elf() const { return std::string(QV_LIB_DIR "/") + GetParam(); }
    std::string Pe() const { return QvTest::Win32BuildFile(GetParam()); }
};

TEST_P(QvpkgPeModulesTest, ResourcesAreTheElfBuildsByteForByte)
{
    const std::vector<std::string> listed = Lines(Qvpkg({"resources", Elf()}));
    // Both lists are sorted first, so the two modules may hold their resources in a different
    // order but not in a different number, language or size.
    EXPECT_EQ(Sorted(Lines(Qvpkg({"resources", Pe()}))), Sorted(listed));
    for (const std::string& line : listed) {
        SCOPED_TRACE(line);
        std::istringstream fields(line);
        std::string type, name, language;
        // A line reads like "VERSION 1 0x0410 748". Only the first three fields are taken, and the
        // size stays unread.
        fields >> type >> name >> language;
        // The list gives the language in hexadecimal, while the option is passed in decimal:
        // "0x0410" is read in base 16 and handed on as "1040".
        const std::vector<std::string> which = {type, name, "--language",
                                                std::to_string(std::stoul(language, nullptr, 16))};
        std::vector<std::string> fromElf = {"resource", Elf()};
        std::vector<std::string> fromPe = {"resource", Pe()};
        fromElf.insert(fromElf.end(), which.begin(), which.end());
        fromPe.insert(fromPe.end(), which.begin(), which.end());
        EXPECT_EQ(Qvpkg(fromPe), Qvpkg(fromElf));
    }
}

TEST_P(QvpkgPeModulesTest, PackageInformationIsTheElfBuilds)
{
    const std::string info = Qvpkg({"info", Elf()});
    // Without this check, two outputs that both lack the information would still compare as equal.
    EXPECT_NE(info.find("Requires: "), std::string::npos);
    EXPECT_EQ(Qvpkg({"info", Pe()}), info);
}

INSTANTIATE_TEST_SUITE_P(Modules, QvpkgPeModulesTest, testing::Values("vcl35.bpl", "inet35.bpl", "quorventa.bpl"));

class QvpkgPeQuorventaTest : public testing::Test {
protected:
    void SetUp() override { QV_SKIP_WITHOUT_WIN32_FILE("quorventa.bpl"); }
    const std::string Module = QvTest::Win32BuildFile("quorventa.bpl");
};

// The PE build exports the control's class whole, so more than the ELF build; never the thread.
TEST_F(QvpkgPeQuorventaTest, ExportsHoldThePackagesOwnNamesOfTheElfBuild)
{
    const std::vector<std::string> exported = Lines(Qvpkg({"exports", Module}));
    EXPECT_TRUE(std::is_sorted(exported.begin(), exported.end()));
    for (const std::string& name : Lines(Qvpkg({"exports", QV_LIB_DIR "/quorventa.bpl"}))) {
        // A search back from position 0 can match only at the start, so this is a prefix test.
        // Names outside the two namespaces, other than Initialize and Finalize, are not looked for
        // in the PE module.
        if (name.rfind("Ledscroller::", 0) != 0 && name.rfind("Quorventa::", 0) != 0 && name != "Initialize" &&
            name != "Finalize")
            continue;
        EXPECT_NE(std::find(exported.begin(), exported.end(), name), exported.end()) << name;
    }
    // The search covers the whole demangled name, so a function that merely takes the thread as a
    // parameter would fail here too.
    for (const std::string& name : exported) EXPECT_EQ(name.find("TScrollThread"), std::string::npos) << name;
}

TEST_F(QvpkgPeQuorventaTest, UnitsRefusesToLoadAModuleOfAnotherSystem)
{
    const QvTest::TProgramRun run = QvTest::RunProgram(QV_QVPKG, {"units", Module});
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_EQ(run.Output, "");
    // The message must quote the path exactly as it was given on the command line.
    EXPECT_NE(run.Errors.find("'" + Module + "' is built for another system: it can be read here, not loaded"),
              std::string::npos)
        << run.Errors;
}

}  // namespace
