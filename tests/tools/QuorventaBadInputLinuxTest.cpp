// Every bad input to quorventa: one line on standard error that names it, exit status 2, and
// nothing left in the output folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "QuorventaCommand.hpp"

namespace QvTest {

namespace {

// Both fields may hold the placeholders that Expand replaces, so a message can be required to name
// the very path the program was given.
struct TBadInput {
    std::vector<std::string> Args;
    // Part of the message that names what is wrong.
    std::string Named;
};

// A leading "OUT" stands for the test's scratch folder, "TEXTFILE" for a text file outside it.
std::string Expand(const std::string& arg, const std::string& folder, const std::string& textFile)
{
    // TEXTFILE must match as a whole, while OUT is a prefix whose rest is kept: "OUT.png" becomes
    // "<folder>/board.png" and plain "OUT" becomes "<folder>/board", a name without an extension.
    // Everything else passes unchanged, so a real argument or expected text must not begin with
    // OUT.
    if (arg == "TEXTFILE") return textFile;
    return arg.starts_with("OUT") ? folder + "/board" + arg.substr(3) : arg;
}

}  // namespace

TEST(QuorventaBadInput, EachCaseNamesItsInputExitsWithTwoAndWritesNothing)
{
    // Some cases depend on exact bytes or limits. "ab\xE2\x82" has two good bytes and then a
    // three-byte sequence cut short, hence byte 2, counted from 0. C3 9F is U+00DF, which
    // Windows-1252 has and Windows-1251 lacks; D0 96 is U+0416, the reverse. The "e" after \x9F
    // stands in a literal of its own because it is a hex digit and would be read as part of the
    // escape. Step 14 is one past the last position, 13, and 8 rows at 4 pixels each need 32, so
    // 31 is too few.
    const std::vector<TBadInput> cases{
        {{}, "A command, play or render, is required"},
        {{"--wrong"}, "--wrong"},
        {{"render", "--wrong"}, "--wrong"},
        {{"render", "Hi"}, "--out"},
        {{"render", "--frobnicate", "--out", "OUT.png"}, "--frobnicate"},
        {{"render", "--size", "0", "--out", "OUT.png"}, "--size"},
        {{"render", "--size", "big", "--out", "OUT.png"}, "big"},
        {{"render", "--interval", "-1", "--out", "OUT.gif"}, "--interval"},
        {{"render", "--width", "10", "--columns", "3", "--out", "OUT.png"}, "--columns"},
        {{"render", "--led-on", "/no/such/led.png", "--out", "OUT.png"}, "/no/such/led.png"},
        {{"render", "--led-off", "TEXTFILE", "--out", "OUT.png"}, "--led-off"},
        {{"render", "--font", "No Such Family Qv", "--out", "OUT.png"},
         "--font: no installed font family is named 'No Such Family Qv'; --list-fonts lists them"},
        {{"render", "--color", "clChartreuse", "--out", "OUT.png"}, "clChartreuse"},
        {{"render", "--font-file", "TEXTFILE", "--out", "OUT.png"}, "is no font that FreeType reads"},
        {{"render", "--font-file", "/no/such/font.ttf", "--out", "OUT.png"}, "--font-file: Cannot open font file"},
        {{"render", "--font-file", "TEXTFILE", "--font", "sans", "--out", "OUT.png"}, "--font"},
        {{"render", "--color", "#12345G", "--out", "OUT.png"}, "#12345G"},
        {{"render", "--code-page", "1252", "--out", "OUT.png",
          "Stra\xC3\x9F"
          "e \xD0\x96"},
         "TEXT: Character U+0416 has no Windows-1252 form"},
        {{"render", "--code-page", "1251", "--out", "OUT.png",
          "Stra\xC3\x9F"
          "e"},
         "TEXT: Character U+00DF has no Windows-1251 form"},
        {{"render", "--code-page", "437", "--out", "OUT.png"}, "--code-page: Code page '437' is not supported"},
        {{"render", "--out", "OUT.png", "ab\xE2\x82"}, "TEXT: Invalid UTF-8 sequence at byte 2"},
        {{"render", "--out", "OUT.jpg"}, "OUT.jpg"},
        {{"render", "--dot-font", "--led-size", "3", "--columns", "6", "--step", "14", "--out", "OUT.png", "7"},
         "--step"},
        {{"render", "--step", "1", "--out", "OUT.gif"}, "--step"},
        {{"render", "--dot-font", "--led-size", "3", "--columns", "6", "--step", "100000", "--out", "OUT.png", "7"},
         "--step: 100000 is past the last position, 13, of this board's cycle"},
        {{"render", "--led-size", "3", "--right-edge", "-4", "--out", "OUT.png"}, "--right-edge"},
        {{"render", "--led-size", "3", "--bottom-edge", "-4", "--out", "OUT.png"}, "--bottom-edge"},
        {{"play", "Hi"}, "terminal"},
        {{"render", "--led-color", "chartreuse2", "--out", "OUT.png"}, "--led-color: 'chartreuse2' is no colour"},
        {{"render", "--off-color", "rgb(1,2)", "--out", "OUT.png"}, "--off-color: 'rgb(1,2)'"},
        {{"render", "--color", "rgb(1,2,256)", "--out", "OUT.png"}, "--color: 'rgb(1,2,256)'"},
        {{"render", "--color", "#12", "--out", "OUT.png"}, "--color: '#12'"},
        {{"render", "--led-on", "TEXTFILE", "--led-color", "red", "--out", "OUT.png"}, "--led-color"},
        {{"render", "--dot-font", "--led-size", "3", "--height", "31", "--out", "OUT.png", "1"},
         "--height: 31 pixels cut rows of the text off: its 8 rows of LEDs need 32"},
        {{"render", "--cycles", "2", "--out", "OUT.png"}, "--cycles: a PNG holds one picture"},
        {{"render", "--still", "--cycles", "2", "--out", "OUT.gif"}, "--still"},
        {{"render", "--cycles", "65537", "--out", "OUT.gif"}, "--cycles: 65537 is outside 0 to 65536"},
        {{"render", "--format", "jpg", "--out", "OUT"}, "--format"},
        {{"render", "--out", "OUT"}, "ends in neither .png nor .gif, and no --format names one"},
        {{"render", "--text-file", "/no/such/text.txt", "--out", "OUT.png"},
         "--text-file: Cannot open message file '/no/such/text.txt'"},
        {{"render", "--text-file", "TEXTFILE", "--out", "OUT.png", "Hi"}, "--text-file"},
        {{"render", "--out", "OUT.png", "--size", "7.5"}, "--size: 7.5 is not a whole number"},
        {{"render", "--out", "OUT.png", "--size", "abc"}, "--size: 'abc' is not a number"},
    };
    // The text file lives in a folder of its own, since each case demands that its output folder
    // be empty at the end.
    TScratchFolder outside;
    const std::string textFile = outside.File("not-a-picture.png");
    // The temporary stream is closed at the end of this statement, so the words are on disk before
    // the first run reads them. The name ends in .png but the content is no picture, which is what
    // the --led-on and --led-off cases need.
    std::ofstream(textFile) << "just words\n";
    for (const TBadInput& each : cases) {
        // A new folder for each case, so a file left by one cannot be blamed on another.
        TScratchFolder folder;
        std::vector<std::string> args;
        for (const std::string& arg : each.Args) args.push_back(Expand(arg, folder.Path(), textFile));
        const TProgramRun result = RunQuorventa(args);
        const std::string shown = testing::PrintToString(args);
        EXPECT_EQ(result.ExitCode, 2) << shown;
        // Named is expanded with the same folder and text file as the arguments; otherwise
        // "OUT.jpg" would be searched for literally and not as the path the program saw.
        EXPECT_NE(result.Errors.find(Expand(each.Named, folder.Path(), textFile)), std::string::npos)
            << shown << ": " << result.Errors;
        // Counting line ends checks two things: the message is a single line, and that line is
        // finished.
        EXPECT_EQ(std::count(result.Errors.begin(), result.Errors.end(), '\n'), 1) << shown << ": " << result.Errors;
        EXPECT_EQ(result.Output, "") << shown;
        // The folder exists before the run, so any entry, even a partly written picture, must have
        // come from the refused command.
        EXPECT_TRUE(folder.Entries().empty()) << shown;
    }
}

}  // namespace QvTest

namespace QvTest {

namespace {

// The upper end of an option's range as the help gives it: "... (1 to N)".
int HelpMaximum(const std::string& help, const std::string& option)
{
    const std::size_t at = help.find(option + " ");
    const std::size_t to = help.find(" to ", at);
    return std::stoi(help.substr(to + 4));
}

}  // namespace

TEST(QuorventaBadInput, TheLargestBoardWidthsTheHelpAllowsRender)
{
    // The limits are read from the program's own help, so the test follows a changed limit and
    // fails if help and behaviour drift apart.
    const std::string help = RunQuorventa({"render", "--help"}).Output;
    for (const char* option : {"--width", "--columns"}) {
        TScratchFolder folder;
        const std::string most = std::to_string(HelpMaximum(help, option));
        const TProgramRun run = RunQuorventa({"render", option, most, "--out", folder.File("board.png")});
        EXPECT_EQ(run.ExitCode, 0) << option << " " << most << ": " << run.Errors;
        // One more than the maximum has to be refused with exit status 2. Together with the run
        // above this pins the limit from both sides: the largest value renders and the next one
        // does not.
        EXPECT_EQ(RunQuorventa({"render", option, std::to_string(std::stoi(most) + 1), "--out", folder.File("x.png")})
                      .ExitCode,
                  2)
            << option;
    }
}

}  // namespace QvTest
