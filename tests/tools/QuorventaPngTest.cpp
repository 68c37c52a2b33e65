// quorventa render's PNGs of dot-font boards, which need no font engine, so that every target
// gives exactly the same golden pictures; the GIF frames of the same board are these pictures at
// their steps (checked where the GIFs are read back).
#include <gtest/gtest.h>

#include <quorventa/Graphics.hpp>

#include "Golden.hpp"
#include "QuorventaCommand.hpp"

namespace QvTest {

namespace {

TEST(QuorventaPng, DotFontBoardsAreTheGoldenPictures)
{
    struct TCase {
        std::vector<std::string> Args;
        std::string Golden;
    };
    const std::vector<TCase> cases{
        {{"--still", "--dot-font", "--led-size", "3", "--columns", "14", "12"}, "tools/still-dot-12.png"},
        {Args(OneDigitBoard, {"--step", "4", "7"}), "tools/step4-dot-7.png"},
        {Args(OneDigitBoard, {"--step", "0", "7"}), "tools/gif-dot-7-frame0.png"},
        {Args(OneDigitBoard, {"--step", "3", "7"}), "tools/gif-dot-7-frame3.png"},
        {Args(OneDigitBoard, {"--step", "12", "7"}), "tools/gif-dot-7-frame12.png"},
    };
    // Windows-1252, as before UTF-8 became the default, draws them alike.
    for (const std::vector<std::string>& codePage : {std::vector<std::string>{}, {"--code-page", "1252"}})
        for (const TCase& each : cases) {
            const TScratchFolder folder;
            RenderOk(Args(Args({"--out", folder.File("board.png")}, codePage), each.Args));
            Graphics::TBitmap picture;
            picture.LoadFromFile(folder.File("board.png"));
            EXPECT_TRUE(MatchesGolden(picture, each.Golden)) << testing::PrintToString(Args(codePage, each.Args));
        }
}

// The dot font gives each character one cell: a character of two bytes in UTF-8 takes one.
TEST(QuorventaPng, UnderUtf8ACharacterIsACodePointInThePicture)
{
    const auto render = [](const std::vector<std::string>& args) {
        const TScratchFolder folder;
        RenderOk(Args({"--still", "--dot-font", "--led-size", "3", "--out", folder.File("board.png")}, args));
        Graphics::TBitmap picture;
        picture.LoadFromFile(folder.File("board.png"));
        return std::pair{picture.GetWidth(), PixelsOf(picture)};
    };
    EXPECT_EQ(render({"--code-page", "1251",
                      "1\xD0\x96"
                      "2"}),
              render({"1\xD0\x96"
                      "2"}));
    EXPECT_EQ(render({"1 2"}), render({"1\xD0\x96"
                                       "2"}));
}

TEST(QuorventaPng, StandardOutputTakesTheFilesBytesAndAnExistingFileIsReplacedWhole)
{
    const TScratchFolder folder;
    const std::string out = folder.File("board.png");
    RenderOk(Args(OneDigitBoard, {"--out", out, "12"}));
    RenderOk(Args(OneDigitBoard, {"--out", out, "7"}));
    const TProgramRun piped = RunQuorventa(Args({"render"}, Args(OneDigitBoard, {"--out", "-", "7"})));
    ASSERT_EQ(piped.ExitCode, 0) << piped.Errors;
    EXPECT_EQ(piped.Output, folder.Read("board.png"));
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"board.png"});
}

}  // namespace

}  // namespace QvTest
