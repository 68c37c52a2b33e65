// The qvdesign command on small scripts: what it prints, the form and the picture it writes, and
// how a failing line ends the run.
#include <gtest/gtest.h>

#include "DesignerFixtures.hpp"
#include "Golden.hpp"

namespace {

// Runs in the scratch folder, the script given as a file or, with an empty name, on standard input.
QvTest::TProgramRun RunQvdesign(const QvTest::TScratchFolder& folder, const std::string& script,
                                const std::string& scriptName)
{
    // The script is written in both cases. With a name it is passed as an argument and errors
    // begin with script.txt:LINE; without one the same file becomes standard input and they begin
    // with <stdin>:LINE. A caller that gives a name must give script.txt, as no other file is
    // written.
    const std::string scriptFile = folder.Write("script.txt", script);
    if (scriptName.empty()) return QvTest::RunProgram(QV_QVDESIGN_COMMAND, {}, folder.Path(), scriptFile);
    return QvTest::RunProgram(QV_QVDESIGN_COMMAND, {scriptName}, folder.Path());
}

TEST(Qvdesign, BuildsSavesReopensAndPicturesABoard)
{
    const QvTest::TScratchFolder folder;
    const QvTest::TProgramRun run = RunQvdesign(folder,
                                                "# a board of unlit LEDs\n"
                                                "load-package quorventa\n"
                                                "packages\n"
                                                "palette\n"
                                                "new-form\n"
                                                "set Form1.Width 24\n"
                                                "set Form1.Height 12\n"
                                                "add TLedScroller\n"
                                                "set LedScroller1.Left 2\n"
                                                "set LedScroller1.Top 2\n"
                                                "set LedScroller1.Width 20\n"
                                                "set LedScroller1.Height 8\n"
                                                "set LedScroller1.Color clBlack\n"
                                                "set LedScroller1.ImageLedOff nil\n"
                                                "set LedScroller1.Scrolled True\n"
                                                "\n"
                                                "save board.txt\n"
                                                "new-form\n"
                                                "open board.txt\n"
                                                "get LedScroller1.Width\n"
                                                "get LedScroller1.ImageLedOff\n"
                                                "snapshot board.png\n",
                                                "script.txt");
    // Checked before the exit code, whose ASSERT ends the test, so that a failing run still shows
    // its message.
    EXPECT_EQ(run.Errors, "");
    ASSERT_EQ(run.ExitCode, 0);
    // The five lines come from packages, palette, add and the two get commands; the rest of the
    // script prints nothing, including the remark and the empty line. Both get commands follow
    // open, so 20 is the width read back from the file.
    EXPECT_EQ(run.Output,
              "quorventa.bpl: Quorventa Components Collection\n"
              "Quorventa: TLedScroller (default picture)\n"
              "LedScroller1\n"
              "20\n"
              "(TBitmap)\n");
    const std::string saved = folder.Read("board.txt");
    EXPECT_NE(saved.find("  object LedScroller1: TLedScroller\n    Left = 2\n    Top = 2\n"), std::string::npos)
        << saved;
    // Setting the picture to nil empties it but doesn't take the bitmap away: get still answers
    // (TBitmap), and the file stores the data so that a reload doesn't bring back the default
    // picture.
    EXPECT_NE(saved.find("    ImageLedOff.Data = {\n"), std::string::npos) << saved;
    Graphics::TBitmap picture;
    // The snapshot is decoded again before the comparison, so the golden picture is matched
    // against what the file holds, not against a bitmap in memory.
    picture.LoadFromFile(folder.File("board.png"));
    EXPECT_TRUE(QvTest::MatchesGolden(picture, "designer/qvdesign-board.png"));
}

TEST(Qvdesign, ASnapshotIsWrittenInTheFormatItsNameAsksForAndNoOther)
{
    const QvTest::TScratchFolder folder;
    const std::string form = "new-form\nset Form1.Width 4\nset Form1.Height 2\n";
    // The second name is in capitals to show that the case of the extension doesn't matter. The
    // two checks then look at the leading bytes, since a file's name alone wouldn't prove its
    // format.
    const QvTest::TProgramRun written =
        RunQvdesign(folder, form + "snapshot form.bmp\nsnapshot FORM.PNG\n", "script.txt");
    ASSERT_EQ(written.ExitCode, 0) << written.Errors;
    EXPECT_TRUE(folder.Read("form.bmp").starts_with("BM"));
    EXPECT_TRUE(folder.Read("FORM.PNG").starts_with("\x89PNG"));
    // A folder of its own, because the first one already holds two pictures and the last check
    // expects nothing but the script.
    const QvTest::TScratchFolder refusing;
    const QvTest::TProgramRun refused = RunQvdesign(refusing, form + "snapshot form.jpg\n", "script.txt");
    EXPECT_EQ(refused.ExitCode, 2);
    EXPECT_EQ(refused.Errors,
              "qvdesign: script.txt:4: A snapshot is written as PNG or BMP, so 'form.jpg' needs the "
              "extension .png or .bmp\n");
    EXPECT_EQ(refusing.Entries(), std::vector<std::string>{"script.txt"});
}

// A script is UTF-8; its characters go into the form as bytes of the code page.
TEST(Qvdesign, ACharacterInQuotesIsGivenTheCodeOfTheCodePageToWriteOutsideThem)
{
    // The same character has a different spelling in each code page: 223 is its single byte in
    // 1252, 195 and 159 are its two bytes in UTF-8, and 1251 has no code for it, so there is no
    // hint to give. The first case shows that a run without the option answers as 1252 does.
    const struct {
        std::vector<std::string> Args;
        const char* Error;
    } cases[] = {
        {{}, "character U+00DF in quotes: write it outside the quotes as #223, as in 'Stra'#223'e'"},
        {{"--code-page", "1252"},
         "character U+00DF in quotes: write it outside the quotes as #223, as in 'Stra'#223'e'"},
        {{"--code-page", "utf-8"},
         "character U+00DF in quotes: write it outside the quotes as #195#159, as in 'Stra'#195#159'e'"},
        {{"--code-page", "1251"}, "Character U+00DF has no Windows-1251 form"},
    };
    for (const auto& each : cases) {
        const QvTest::TScratchFolder folder;
        // The literal is split before the e because a C++ hex escape takes in every hex digit that
        // follows, and \x9Fe would be read as one number.
        folder.Write("script.txt",
                     "load-package quorventa\nnew-form\nadd TLedScroller\n"
                     "set LedScroller1.Text 'Stra\xC3\x9F"
                     "e'\n");
        std::vector<std::string> args = each.Args;
        // The options go before the script's name, so the script is the last argument in all four
        // cases.
        args.push_back("script.txt");
        const QvTest::TProgramRun run = QvTest::RunProgram(QV_QVDESIGN_COMMAND, args, folder.Path());
        EXPECT_EQ(run.ExitCode, 2) << testing::PrintToString(each.Args);
        EXPECT_TRUE(run.Errors.starts_with("qvdesign: script.txt:4: ")) << run.Errors;
        EXPECT_TRUE(run.Errors.ends_with(std::string(each.Error) + "\n")) << run.Errors;
    }
}

TEST(Qvdesign, TheCodeTheHintGivesIsStoredAsTheFormsByte)
{
    const QvTest::TScratchFolder folder;
    // The bytes D0 96 are U+0416 in UTF-8, and Windows-1251 has that letter at C6, which is 198.
    // With no other characters in the string, the hint is the bare code without quotes.
    folder.Write("script.txt",
                 "load-package quorventa\nnew-form\nadd TLedScroller\n"
                 "set LedScroller1.Text '\xD0\x96'\n");
    const QvTest::TProgramRun run =
        QvTest::RunProgram(QV_QVDESIGN_COMMAND, {"--code-page", "1251", "script.txt"}, folder.Path());
    EXPECT_TRUE(run.Errors.ends_with("character U+0416 in quotes: write it outside the quotes as #198, as in #198\n"))
        << run.Errors;
    // Follows the hint literally, under the same code page, to show that the advice in the message
    // works. The form must then hold the code as it was given.
    folder.Write("script.txt",
                 "load-package quorventa\nnew-form\nadd TLedScroller\n"
                 "set LedScroller1.Text #198\nsave form.txt\n");
    ASSERT_EQ(0,
              QvTest::RunProgram(QV_QVDESIGN_COMMAND, {"--code-page", "1251", "script.txt"}, folder.Path()).ExitCode);
    EXPECT_NE(folder.Read("form.txt").find("Text = #198\n"), std::string::npos) << folder.Read("form.txt");
}

TEST(Qvdesign, AFailingLineIsNamedAndEndsTheRun)
{
    const QvTest::TScratchFolder folder;
    const QvTest::TProgramRun run =
        RunQvdesign(folder, "# no package loaded\nnew-form\nadd TLedScroller\nsave form.txt\n", "");
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_EQ(run.Output, "");
    EXPECT_EQ(run.Errors, "qvdesign: <stdin>:3: Class TLedScroller is not on the palette\n");
    EXPECT_FALSE(std::filesystem::exists(folder.File("form.txt")));
}

TEST(Qvdesign, UnknownCommandsAndWrongArgumentsAreRefused)
{
    const struct {
        const char* Line;
        const char* Error;
    } cases[] = {
        {"draw",
         "Unknown command draw; the commands are add, get, load-package, new-form, open, packages, palette, "
         "save, set, snapshot"},
        {"palette now", "Command palette takes 0 argument(s)"},
        {"add", "Command add takes 1 to 2 argument(s)"},
        {"set LedScroller1.Text", "Command set takes NAME.PROP VALUE"},
        {"open missing.txt", "Cannot open form file 'missing.txt': No such file or directory"},
    };
    for (const auto& refused : cases) {
        const QvTest::TScratchFolder folder;
        const QvTest::TProgramRun run = RunQvdesign(folder, std::string(refused.Line) + "\n", "script.txt");
        EXPECT_EQ(run.ExitCode, 2) << refused.Line;
        EXPECT_EQ(run.Errors, std::string("qvdesign: script.txt:1: ") + refused.Error + "\n");
    }
}

// Loading prints nothing by itself, so the packages command is there to make it visible that the
// package was found.
const std::string LoadAndList = "load-package quorventa\npackages\n";
const std::string Listed = "quorventa.bpl: Quorventa Components Collection\n";

TEST(Qvdesign, APackageFolderOptionTakesOneFolderAndLeavesTheScriptAfterIt)
{
    const QvTest::TScratchFolder folder;
    const std::string script = folder.Write("script.txt", LoadAndList);
    // The separate and the joined spelling of the option must behave alike. Were the option to
    // take the argument after its folder too, the script would never run and the listing would be
    // absent.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"-p", folder.Path(), script}, {"--package-folder=" + folder.Path(), script}}) {
        const QvTest::TProgramRun run = QvTest::RunProgram(QV_QVDESIGN_COMMAND, arguments, folder.Path());
        EXPECT_EQ(run.Errors, "") << testing::PrintToString(arguments);
        EXPECT_EQ(run.Output, Listed) << testing::PrintToString(arguments);
    }
}

TEST(Qvdesign, ARelativeEntryOfThePackagePathIsSkippedInOneLine)
{
    const QvTest::TScratchFolder folder;
    // The variable is set in the test's own process for the child to inherit, and removed right
    // after the run, before any check, so that later tests start without it.
    QvTest::SetEnvironment("QV_PACKAGE_PATH", std::string("relative") + QvTest::PathListSeparator + folder.Path());
    const QvTest::TProgramRun run = RunQvdesign(folder, LoadAndList, "script.txt");
    QvTest::UnsetEnvironment("QV_PACKAGE_PATH");
    // A relative entry earns a message but isn't an error: the status stays 0 and the package is
    // still listed.
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Output, Listed);
    EXPECT_EQ(run.Errors, "qvdesign: QV_PACKAGE_PATH: 'relative' is not an absolute folder; skipped\n");
}

}  // namespace
