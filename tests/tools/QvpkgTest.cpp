// qvpkg run on the built modules, and on bad input: one line naming the problem, exit status 2.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ModuleFormat.hpp"
#include "Programs.hpp"

namespace {

// The module most of these tests read. The tests that damage it work on a copy of its bytes, so
// they leave this file alone.
const std::string Module = QV_LIB_DIR "/quorventa.bpl";

QvTest::TProgramRun Qvpkg(const std::vector<std::string>& arguments) { return QvTest::RunProgram(QV_QVPKG, arguments); }

// Used to compare output line by line and to count error lines. Text with no line break at its end
// still counts as one line.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(QvpkgTest, ResourcesListsTypeNameLanguageAndSize)
{
    const QvTest::TProgramRun run = Qvpkg({"resources", Module});
    EXPECT_EQ(run.ExitCode, 0) << run.Errors;
    // The expected lines go through InDirectoryOrder before the comparison, so order counts as
    // well as content. Each holds type, name, language and size in bytes.
    EXPECT_EQ(Lines(run.Output),
              QvTest::InDirectoryOrder(std::vector<std::string>{
                  "RCDATA PACKAGEINFO 0x0000 112", "RCDATA DESCRIPTION 0x0000 64", "RCDATA PACKAGEOPTIONS 0x0000 4",
                  "VERSION 1 0x0410 748", "ICON 1 0x0410 744", "GROUP_ICON MAINICON 0x0410 20"}));
}

TEST(QvpkgTest, ResourceWritesTheRawBytes)
{
    const QvTest::TProgramRun options = Qvpkg({"resource", Module, "RCDATA", "PACKAGEOPTIONS"});
    EXPECT_EQ(options.ExitCode, 0) << options.Errors;
    // The length is given because the bytes contain zeros: built from the bare literal, the string
    // would end after its first byte.
    EXPECT_EQ(options.Output, std::string("\x30\x00\x00\x00", 4));
    // The same resource type asked for by its number, 10 being RCDATA, and the name in lower case.
    // The 112 bytes are the size that the resource list gives for PACKAGEINFO.
    const QvTest::TProgramRun byNumber = Qvpkg({"resource", Module, "10", "packageinfo"});
    EXPECT_EQ(byNumber.Output.size(), 112u);
    EXPECT_EQ(byNumber.Output.substr(0, 8), std::string("\x01\x00\x00\x40\x02\x00\x00\x00", 8));
    // 1040 is the decimal form of the 0x0410 in the resource list, which also gives the 20 bytes
    // expected here.
    const QvTest::TProgramRun icon = Qvpkg({"resource", Module, "GROUP_ICON", "MAINICON", "--language", "1040"});
    EXPECT_EQ(icon.Output.size(), 20u);
}

TEST(QvpkgTest, ExportsAreDemangledSortedAndHoldNoScrollThread)
{
    const QvTest::TProgramRun run = Qvpkg({"exports", Module});
    EXPECT_EQ(run.ExitCode, 0) << run.Errors;
    const std::vector<std::string> lines = Lines(run.Output);
    // The order is that of std::string, by byte value, so upper case comes before lower case
    // whatever the locale.
    EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end()));
    for (const char* name :
         {"Finalize", "Initialize", "Ledscroller::Register()", "Ledscroller::TLedScroller::SetText(System::AnsiString)",
          "Ledscroller::TLedScroller::WMSize(Messages::TMessage&)"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), name), lines.end()) << name;
    // Searching the whole output also catches the class inside the signature of another function.
    EXPECT_EQ(run.Output.find("TScrollThread"), std::string::npos);
}

TEST(QvpkgTest, UnitsListsTheUnitTableInInitializationOrder)
{
    const QvTest::TProgramRun run = Qvpkg({"units", Module});
    EXPECT_EQ(run.ExitCode, 0) << run.Errors;
    // The vectors are compared in order, so a unit that is merely initialized earlier or later
    // fails the test. A unit added to the package has to be put at its right place here.
    EXPECT_EQ(Lines(run.Output),
              (std::vector<std::string>{"Sysinit",  "Sysutils",  "System",     "Messages", "Typinfo",  "Classes",
                                        "Graphics", "Windows",   "Commctrl",   "Imm",      "Winspool", "Controls",
                                        "Forms",    "Elffile",   "Resources",  "Packages", "Vcl35",    "Syncobjs",
                                        "Inet35",   "Quorventa", "Ledscroller"}));
}

TEST(QvpkgTest, InfoShowsDescriptionVersionRequiresAndContains)
{
    const QvTest::TProgramRun run = Qvpkg({"info", Module});
    EXPECT_EQ(run.ExitCode, 0) << run.Errors;
    EXPECT_EQ(Lines(run.Output),
              (std::vector<std::string>{
                  "Description: Quorventa Components Collection", "Version: 0.1.1.11", "Requires: VCL35, INET35",
                  "Contains: Sysinit, Windows (flags 0x0C), Messages (flags 0x0C), Commctrl (flags 0x0C), Imm (flags "
                  "0x0C), Winspool (flags 0x0C), Quorventa, Ledscroller"}));
}

// One command line that must fail. Problem is a part of the error line that has to appear in it,
// not the whole line.
struct TBadInput {
    std::vector<std::string> Arguments;
    std::string Problem;
};

TEST(QvpkgTest, BadInputGivesOneLineNamingTheProblemAndStatusTwo)
{
    const std::string missing = QV_LIB_DIR "/absent.bpl";
    // The cases go from files to arguments. The qvpkg executable is a module without being a
    // package, so it gets other messages than README.md, which is no module at all. The number
    // 70000 is above 65535, the largest that fits the 16 bits of a resource number or language.
    // The empty list runs qvpkg with no subcommand.
    const std::vector<TBadInput> cases = {
        {{"resources", missing}, "absent.bpl"},
        {{"resources", QV_QVPKG}, "has no resource section"},
        {{"info", QV_QVPKG}, "Not a package module"},
        {{"units", QV_QVPKG}, "Not a package module"},
        {{"exports", QV_SOURCE_DIR "/README.md"}, QvTest::NotAModule},
        {{"resource", Module, "RCDATA", "NOSUCH"}, "has no resource RCDATA NOSUCH"},
        {{"resource", Module, "RCDATA", "70000"}, "70000"},
        {{"resource", Module, "RCDATA", "DESCRIPTION", "--language", "70000"}, "70000"},
        {{"resources"}, "FILE"},
        {{"unpack", Module}, "unpack"},
        {{}, "subcommand"},
    };
    for (const TBadInput& bad : cases) {
        const QvTest::TProgramRun run = Qvpkg(bad.Arguments);
        SCOPED_TRACE(bad.Problem);
        EXPECT_EQ(run.ExitCode, 2);
        EXPECT_TRUE(run.Output.empty());
        // This one is fatal, so the first case with more or fewer error lines ends the test and
        // the cases after it are not run.
        ASSERT_EQ(Lines(run.Errors).size(), 1u) << run.Errors;
        EXPECT_NE(run.Errors.find("qvpkg: "), std::string::npos) << run.Errors;
        EXPECT_NE(run.Errors.find(bad.Problem), std::string::npos) << run.Errors;
    }
}

// Reads in binary mode, so that no byte is translated, and gives the whole file, zeros included,
// as one string that a test can change before writing it out again.
std::string ModuleBytes()
{
    std::ifstream in(Module, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A copy of the module with one change, in a folder of the test's own.
class BrokenModule {
public:
    explicit BrokenModule(std::string bytes) : path_(folder_.Write("broken.bpl", bytes)) {}
    const std::string& Path() const { return path_; }

private:
    // Must stay declared before path_: members are built in the order of declaration, and path_ is
    // made by writing into this folder. The folder also has to live as long as the path is used.
    QvTest::TScratchFolder folder_;
    std::string path_;
};

TEST(QvpkgTest, AModuleCutShortIsDamagedNotOtherThanAPackage)
{
    std::string bytes = ModuleBytes();
    // One byte less is enough, because the test counts on the headers describing data up to the
    // very end of the file.
    bytes.pop_back();
    const BrokenModule module(bytes);
    // Every subcommand here has to find the damage before it prints anything, including units,
    // which otherwise loads the module.
    for (const char* command : {"info", "resources", "exports", "units"}) {
        const QvTest::TProgramRun run = Qvpkg({command, module.Path()});
        EXPECT_EQ(run.ExitCode, 2) << command;
        EXPECT_EQ(run.Output, "") << command;
        EXPECT_NE(run.Errors.find(module.Path() + "' is damaged or cut short: its headers promise"), std::string::npos)
            << run.Errors;
        EXPECT_EQ(run.Errors.find("Not a package"), std::string::npos) << run.Errors;
    }
}

TEST(QvpkgTest, InfoPrintsNothingButTheErrorWhenAPartCannotBeRead)
{
    std::string bytes = ModuleBytes();
    // VS_VERSION_INFO as two-byte characters: 15 letters with the 14 zero bytes between them make
    // 29. The zero after the last letter is left out. The length must be passed, or the string
    // would end at the first zero.
    const std::string key("V\0S\0_\0V\0E\0R\0S\0I\0O\0N\0_\0I\0N\0F\0O", 29);
    const std::size_t at = bytes.find(key);
    // Has to be fatal, since the position is used as an index right after it.
    ASSERT_NE(at, std::string::npos);
    // One letter is replaced by another, so every size and offset in the module still holds and
    // the version resource is found as before. Only its key is wrong and now reads
    // WS_VERSION_INFO.
    bytes[at] = 'W';
    const BrokenModule module(bytes);
    const QvTest::TProgramRun run = Qvpkg({"info", module.Path()});
    EXPECT_EQ(run.ExitCode, 2);
    // The description comes first in the output and is still readable here, so this holds only if
    // info gathers all its parts before it prints the first.
    EXPECT_EQ(run.Output, "");
    EXPECT_EQ(Lines(run.Errors).size(), 1u) << run.Errors;
    EXPECT_NE(run.Errors.find("WS_VERSION_INFO"), std::string::npos) << run.Errors;
}

}  // namespace
