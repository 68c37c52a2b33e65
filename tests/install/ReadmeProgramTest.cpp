// The README's program, as built from the README against the installed copy, run as a newcomer
// runs it: without a display it writes the board to board.png and says where; on a display it
// scrolls the board in a window until the window's close button is pressed.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include <quorventa/Graphics.hpp>

#include "Golden.hpp"
#include "Programs.hpp"
#include "Waiting.hpp"
#include "XDisplay.hpp"

namespace {

// What the README's program shows: "Hello, world" on LEDs of 7 pixels with the default edge of 1,
// half way through the cycle when it writes the picture.
const std::string Golden = "install/readme-board.png";
const std::string Caption = "Hello, world";
constexpr int LedPitch = 8;

// The lit LEDs are red on a board of black and dim red.
bool Lit(std::uint32_t pixel) { return (pixel & 0xFF) > 0x80; }

// Whether the shot is the picture moved left by shift pixels (right when negative), pixel for
// pixel where the two overlap, with lit LEDs in that part.
bool IsMoved(Graphics::TBitmap& shot, Graphics::TBitmap& picture, int shift)
{
    const int width = picture.GetWidth();
    int lit = 0;
    for (int y = 0; y < picture.GetHeight(); ++y) {
        const std::uint32_t* shown = shot.ScanLine(y);
        const std::uint32_t* expected = picture.ScanLine(y);
        for (int x = std::max(0, -shift); x < std::min(width, width - shift); ++x) {
            if (shown[x] != expected[x + shift]) return false;
            lit += Lit(shown[x]) ? 1 : 0;
        }
    }
    return lit > 0;
}

// How far, in whole LED columns, the shot has moved from the picture; none if it is no such move
// of it with the text in view.
std::optional<int> ColumnsMoved(Graphics::TBitmap& shot, Graphics::TBitmap& picture)
{
    if (shot.GetWidth() != picture.GetWidth() || shot.GetHeight() != picture.GetHeight()) return std::nullopt;
    const int columns = picture.GetWidth() / LedPitch;
    for (int moved = 1 - columns; moved < columns; ++moved)
        if (IsMoved(shot, picture, moved * LedPitch)) return moved;
    return std::nullopt;
}

TEST(ReadmeProgram, WithoutADisplayItWritesTheBoardToAPictureAndSaysWhere)
{
    const QvTest::TScratchFolder folder;
    const QvTest::TProgramRun run =
        QvTest::RunProgram("/usr/bin/env", {"-u", "DISPLAY", QV_README_PROGRAM}, folder.Path());
    ASSERT_EQ(run.ExitCode, 0) << run.Errors;

    const std::string saying = "the board is in ";
    const std::size_t at = run.Output.find(saying);
    ASSERT_NE(at, std::string::npos) << run.Output;
    const std::string named = run.Output.substr(at + saying.size(), run.Output.find('\n', at) - at - saying.size());
    std::error_code error;
    EXPECT_TRUE(std::filesystem::equivalent(named, folder.File("board.png"), error)) << named;
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"board.png"});

    Graphics::TBitmap picture;
    picture.LoadFromFile(folder.File("board.png"));
    EXPECT_TRUE(QvTest::MatchesGolden(picture, Golden));
}

TEST(ReadmeProgram, OnADisplayItScrollsTheBoardInAWindowUntilTheWindowIsClosed)
{
    const QvTest::TXServer server;
    QV_SKIP_WITHOUT_X_SERVER(server);
    QvTest::TXProgram program(server.Display(), QV_README_PROGRAM, {});
    const std::string window = QvTest::FindWindow(server.Display(), Caption, std::chrono::seconds(20));
    ASSERT_FALSE(window.empty()) << program.Errors();

    Graphics::TBitmap picture;
    picture.LoadFromFile(std::string(QV_GOLDEN_DIR) + "/" + Golden);
    std::set<int> seen;
    const bool scrolled = QvTest::Eventually([&] {
        Graphics::TBitmap shot;
        std::string shotError;
        if (!QvTest::Screenshot(server.Display(), window, shot, shotError)) return false;
        if (const std::optional<int> moved = ColumnsMoved(shot, picture)) seen.insert(*moved);
        return seen.size() >= 2;
    });
    EXPECT_TRUE(scrolled) << "the window showed the README's picture moved to " << seen.size()
                          << " different positions, expected at least 2";

    ASSERT_TRUE(QvTest::PressCloseButton(server.Display(), window));
    EXPECT_EQ(program.Wait(std::chrono::seconds(20)), 0) << program.Errors();
}

}  // namespace
