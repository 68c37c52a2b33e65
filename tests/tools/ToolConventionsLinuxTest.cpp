// The conventions of the GNU tools, the same for all four: --version and -V, -h and --help with the
// defaults, unknown options named with a pointer to --help, numbers refused for what is wrong with
// them, the last of an option given twice, and the short options of the common ones.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Programs.hpp"
#include "QuorventaCommand.hpp"

namespace QvTest {

namespace {

struct TTool {
    std::string Name;
    std::string Program;
};

// Lets GoogleTest name the tool in its messages instead of printing the bytes of the struct.
std::ostream& operator<<(std::ostream& out, const TTool& tool) { return out << tool.Name; }

const std::vector<TTool> Tools{{"quorventa", QV_QUORVENTA_COMMAND},
                               {"ledboard", QV_LEDBOARD},
                               {"qvpkg", QV_QVPKG},
                               {"qvdesign", QV_QVDESIGN_COMMAND}};

// Each test of this suite runs once for each entry of Tools, so a convention tested here binds all
// of them.
class EveryToolTest : public testing::TestWithParam<TTool> {};

}  // namespace

TEST_P(EveryToolTest, VersionPrintsTheNameAndVersion)
{
    for (const std::string flag : {"--version", "-V"}) {
        const TProgramRun run = RunProgram(GetParam().Program, {flag});
        EXPECT_EQ(run.ExitCode, 0) << flag;
        // The whole output is compared: the bare name of the tool, without the path it was started
        // by, then the version and one line break.
        EXPECT_EQ(run.Output, GetParam().Name + " " + QV_PROJECT_VERSION + "\n") << flag;
        EXPECT_EQ(run.Errors, "") << flag;
    }
}

TEST_P(EveryToolTest, HelpGoesToStandardOutputWithEachOptionOnItsLines)
{
    for (const std::string flag : {"--help", "-h"}) {
        const TProgramRun run = RunProgram(GetParam().Program, {flag});
        EXPECT_EQ(run.ExitCode, 0) << flag;
        EXPECT_NE(run.Output.find("Usage: " + GetParam().Name), std::string::npos) << run.Output;
        // The spaces are part of the check: the option is indented by two and separated from its
        // description.
        EXPECT_NE(run.Output.find("  -V, --version "), std::string::npos) << run.Output;
        EXPECT_EQ(run.Errors, "") << flag;
        std::istringstream lines(run.Output);
        // The size counts bytes, so a character outside ASCII would take more than one of the 80.
        for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
    }
}

TEST_P(EveryToolTest, AnUnknownOptionIsNamedWithAPointerToHelp)
{
    const TProgramRun run = RunProgram(GetParam().Program, {"--frobnicate"});
    EXPECT_EQ(run.ExitCode, 2);
    // Compared as a whole, so no second message or usage text may follow the line.
    EXPECT_EQ(run.Errors, GetParam().Name + ": unknown option '--frobnicate'; try '" + GetParam().Name + " --help'\n");
    EXPECT_EQ(run.Output, "");
}

// The tool's name becomes the end of the test's name, as in VersionPrintsTheNameAndVersion/qvpkg.
// GoogleTest allows only letters, digits and underscores there, and the names must differ.
INSTANTIATE_TEST_SUITE_P(FourTools, EveryToolTest, testing::ValuesIn(Tools),
                         [](const testing::TestParamInfo<TTool>& tool) { return tool.param.Name; });

// The help's words with every run of spaces and line breaks as one space.
std::string Words(const std::string& text)
{
    // Reading by words also drops space at both ends, so "a\n   b " becomes "a b".
    std::istringstream in(text);
    std::string words;
    for (std::string word; in >> word;) words += (words.empty() ? "" : " ") + word;
    return words;
}

TEST(ToolConventions, HelpShowsTheDefaults)
{
    // With the line breaks gone, the texts below match wherever the help wraps its descriptions.
    // The LED colour's description and its default are looked for apart, so other words may stand
    // between them.
    const std::string help = Words(RunQuorventa({"render", "--help"}).Output);
    for (const char* text :
         {"-s, --size PT Font size in points, 1 to 200 (default: 8)",
          "-c, --led-color COLOR Colour of the lit built-in LEDs", "(default: red)",
          "-i, --interval MS Milliseconds per scroll step, 0 to 60000 (default: 100)", "-o, --out FILE",
          "-f, --font NAME", "--color COLOR Board colour, between and around the LEDs (default: black)"})
        EXPECT_NE(help.find(text), std::string::npos) << text << " in\n" << help;
}

TEST(ToolConventions, UsageErrorsNameWhatIsWrongAndTheCommandsHelp)
{
    TScratchFolder folder;
    const std::string out = folder.File("board.png");
    // Error leaves out the "quorventa: " in front and the line break at the end, which the loop
    // adds. Where --wrong and a bad size come together, the unknown option is the one reported.
    // 1e3 is refused for its spelling although it would be 1000, and 201 is the first value above
    // the range. The pointer names the help of the command in use, or of the program when no
    // command was recognized.
    const struct {
        std::vector<std::string> Args;
        std::string Error;
    } cases[] = {
        {{"render", "--wrong", "--out", out}, "unknown option '--wrong'; try 'quorventa render --help'"},
        {{"render", "--out", out, "--wrong", "--size", "7.5"},
         "unknown option '--wrong'; try 'quorventa render --help'"},
        {{"--wrong"}, "unknown option '--wrong'; try 'quorventa --help'"},
        {{"render", "--size", "7.5", "--out", out}, "--size: 7.5 is not a whole number; try 'quorventa render --help'"},
        {{"render", "--size", "abc", "--out", out}, "--size: 'abc' is not a number; try 'quorventa render --help'"},
        {{"play", "--interval", "1e3"}, "--interval: 1e3 is not a whole number; try 'quorventa play --help'"},
        {{"render", "--size", "201", "--out", out}, "--size: 201 is outside 1 to 200; try 'quorventa render --help'"},
        {{}, "A command, play or render, is required; try 'quorventa --help'"},
    };
    for (const auto& each : cases) {
        const TProgramRun run = RunQuorventa(each.Args);
        EXPECT_EQ(run.ExitCode, 2) << testing::PrintToString(each.Args);
        EXPECT_EQ(run.Errors, "quorventa: " + each.Error + "\n") << testing::PrintToString(each.Args);
        // The folder is shared by all cases, so a file made by one of them would also fail those
        // after it.
        EXPECT_TRUE(folder.Entries().empty());
    }
}

TEST(ToolConventions, ShortOptionsAndTheLastOfTwiceGivenOptionsDoAsTheLongOnes)
{
    TScratchFolder folder;
    const TProgramRun longOptions = RunQuorventa({"render", "--out", folder.File("long.gif"), "--font", "serif",
                                                  "--size", "6", "--led-color", "lime", "--interval", "30", "Hi"});
    ASSERT_EQ(longOptions.ExitCode, 0) << longOptions.Errors;
    // The interval is given as 10 and then as 30. The long form above uses 30, so the files can be
    // equal only if the last value counts.
    const TProgramRun shortOptions = RunQuorventa({"render", "-o", folder.File("short.gif"), "-f", "serif", "-s", "6",
                                                   "-c", "lime", "-i", "10", "-i", "30", "Hi"});
    ASSERT_EQ(shortOptions.ExitCode, 0) << shortOptions.Errors;
    // Equal bytes show that font, size, colour and interval all arrived the same, as each of them
    // shapes the picture or its timing.
    EXPECT_EQ(folder.Read("short.gif"), folder.Read("long.gif"));
}

}  // namespace QvTest

namespace QvTest {

namespace {

// What bash's completion offers for the words, the last being the one completed, as one line.
std::string Completions(const std::vector<std::string>& words)
{
    // The script does what bash does on the Tab key: it sets COMP_WORDS and COMP_CWORD, calls the
    // completion function and takes the offers from COMPREPLY.
    std::string script =
        "source '" + std::string(QV_SOURCE_DIR) + "/tools/completion/quorventa-tools.bash'\nCOMP_WORDS=(";
    // The quotes keep an empty word as an element of its own, which stands for a cursor after a
    // space with nothing typed yet.
    for (const std::string& word : words) script += "'" + word + "' ";
    // The index of the last word, so two words give 1. There must be at least one word, the
    // command. The offers are then sorted, and each line break becomes a space, so every offer is
    // followed by one: "play render ".
    script += ")\nCOMP_CWORD=" + std::to_string(words.size() - 1) +
              "\n_quorventa_tools\nprintf '%s\\n' \"${COMPREPLY[@]}\" | sort | tr '\\n' ' '";
    return RunProgram("/bin/bash", {"-c", script}).Output;
}

}  // namespace

TEST(ToolConventions, BashCompletesCommandsOptionsAndTheirValuesFromEachToolsHelp)
{
    TScratchFolder folder;
    // The completion of --text-file needs a real file to find, and this is the only one in the
    // folder that starts with "bo".
    folder.Write("board.txt", "");
    // The offers are in sorted order, each with a space after it. Where nothing is offered, as for
    // the number after --size, printf still prints one empty line, which arrives as the single
    // space expected there. A value is completed after a short option as after its long one: "-c"
    // with "nav" gives navy.
    const struct {
        std::vector<std::string> Words;
        std::string Offered;
    } cases[] = {
        {{QV_QUORVENTA_COMMAND, ""}, "play render "},
        {{QV_QUORVENTA_COMMAND, "r"}, "render "},
        {{QV_QUORVENTA_COMMAND, "render", "--led-c"}, "--led-color "},
        {{QV_QUORVENTA_COMMAND, "render", "--cy"}, "--cycles "},
        {{QV_QUORVENTA_COMMAND, "play", "--cy"}, "--cycles "},
        {{QV_QUORVENTA_COMMAND, "render", "--format", ""}, "gif png "},
        {{QV_QUORVENTA_COMMAND, "render", "-c", "nav"}, "navy "},
        {{QV_QUORVENTA_COMMAND, "render", "--size", ""}, " "},
        {{QV_QUORVENTA_COMMAND, "play", "--text-file", folder.File("bo")}, folder.File("board.txt") + " "},
        {{QV_LEDBOARD, "--disp"}, "--display "},
        {{QV_QVPKG, "re"}, "resource resources "},
        {{QV_QVPKG, "resource", "--lang"}, "--language "},
        {{QV_QVDESIGN_COMMAND, "--package"}, "--package-folder "},
    };
    // Each case runs in a bash of its own, so nothing set by one completion reaches the next.
    for (const auto& each : cases)
        EXPECT_EQ(Completions(each.Words), each.Offered) << testing::PrintToString(each.Words);
}

}  // namespace QvTest
