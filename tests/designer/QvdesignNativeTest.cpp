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
    EXPECT_EQ(run.Errors, "");
    ASSERT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Output,
              "quorventa.bpl: Quorventa Components Collection\n"
              "Quorventa: TLedScroller (default picture)\n"
              "LedScroller1\n"
              "20\n"
              "(TBitmap)\n");
    const std::string saved = folder.Read("board.txt");
    EXPECT_NE(saved.find("  object LedScroller1: TLedScroller\n    Left = 2\n    Top = 2\n"), std::string::npos)
        << saved;
    EXPECT_NE(saved.find("    ImageLedOff.Data = {\n"), std::string::npos) << saved;
    Graphics::TBitmap picture;
    picture.LoadFromFile(folder.File("board.png"));
    EXPECT_TRUE(QvTest::MatchesGolden(picture, "designer/qvdesign-board.png"));
}

TEST(Qvdesign, ASnapshotIsWrittenInTheFormatItsNameAsksForAndNoOther)
{
    const QvTest::TScratchFolder folder;
    const std::string form = "new-form\nset Form1.Width 4\nset Form1.Height 2\n";
    const QvTest::TProgramRun written =
        RunQvdesign(folder, form + "snapshot form.bmp\nsnapshot FORM.PNG\n", "script.txt");
    ASSERT_EQ(written.ExitCode, 0) << written.Errors;
    EXPECT_TRUE(folder.Read("form.bmp").starts_with("BM"));
    EXPECT_TRUE(folder.Read("FORM.PNG").starts_with("\x89PNG"));
    const QvTest::TScratchFolder refusing;
    const QvTest::TProgramRun refused = RunQvdesign(refusing, form + "snapshot form.jpg\n", "script.txt");
    EXPECT_EQ(refused.ExitCode, 2);
    EXPECT_EQ(refused.Errors,
              "qvdesign: script.txt:4: A snapshot is written as PNG or BMP, so 'form.jpg' needs the "
              "extension .png or .bmp\n");
    EXPECT_EQ(refusing.Entries(), std::vector<std::string>{"script.txt"});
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

const std::string LoadAndList = "load-package quorventa\npackages\n";
const std::string Listed = "quorventa.bpl: Quorventa Components Collection\n";

TEST(Qvdesign, APackageFolderOptionTakesOneFolderAndLeavesTheScriptAfterIt)
{
    const QvTest::TScratchFolder folder;
    const std::string script = folder.Write("script.txt", LoadAndList);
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
    QvTest::SetEnvironment("QV_PACKAGE_PATH", std::string("relative") + QvTest::PathListSeparator + folder.Path());
    const QvTest::TProgramRun run = RunQvdesign(folder, LoadAndList, "script.txt");
    QvTest::UnsetEnvironment("QV_PACKAGE_PATH");
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Output, Listed);
    EXPECT_EQ(run.Errors, "qvdesign: QV_PACKAGE_PATH: 'relative' is not an absolute folder; skipped\n");
}

}  // namespace
