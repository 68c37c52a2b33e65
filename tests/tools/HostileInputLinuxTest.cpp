// Each tool on hostile input: one line naming the input and the reason, the documented status,
// nothing written, bounded memory (HostileInput.hpp).
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "HostileInput.hpp"

namespace {

using QvTest::THostileCase;

// Cases of the board's options, which quorventa render and play and ledboard all take.
std::vector<THostileCase> BoardCases(const std::vector<std::string>& command)
{
    // The rows hold only the options, the status and the texts expected in the message; the
    // command comes in below. In the row with control characters the name must come back escaped,
    // since a raw newline would split the message in two.
    std::vector<THostileCase> cases{
        {"a device as a picture", {"--led-on", "/dev/zero"}, 2, {"--led-on", "'/dev/zero'", "a character device"}},
        {"a FIFO as a picture", {"--led-off", "DIR/fifo"}, 2, {"--led-off", "'DIR/fifo'", "a FIFO"}},
        {"a FIFO as the text", {"--text-file", "DIR/fifo"}, 2, {"--text-file", "'DIR/fifo'", "a FIFO"}},
        {"a folder as a picture", {"--led-on", "DIR/folder.png"}, 2, {"--led-on", "DIR/folder.png", "a folder"}},
        {"text as a picture", {"--led-on", "DIR/words.png"}, 2, {"--led-on", "DIR/words.png", "neither BMP nor PNG"}},
        {"a PNG lying about its size", {"--led-on", "DIR/lying.png"}, 2, {"--led-on", "too short for 16000 x 16000"}},
        {"a BMP beyond the largest picture", {"--led-off", "DIR/huge.bmp"}, 2, {"--led-off", "70000 x 70000"}},
        {"a picture in a missing folder", {"--led-on", "DIR/missing/led.png"}, 2, {"--led-on", "No such file"}},
        {"control characters in a name", {"--led-on", "DIR/a\nb\x1b[2J.png"}, 2, {"DIR/a\\nb\\x1B[2J.png"}},
        {"a colour without RGB", {"--color", "clNone"}, 2, {"--color", "'clNone' is no colour"}},
        {"a width beyond its range", {"--width", "16385"}, 2, {"--width", "16385"}},
    };
    // The command goes in front of each row's options: for QuorventaRender the first row becomes
    // render --out DIR/out/board.png --led-on /dev/zero.
    for (THostileCase& each : cases) each.Arguments.insert(each.Arguments.begin(), command.begin(), command.end());
    return cases;
}

// Bad input and bad options end with 2, while an output that is a folder, a FIFO or in a missing
// folder ends with 1.
TEST(HostileInput, QuorventaRender)
{
    std::vector<THostileCase> cases = BoardCases({"render", "--out", "DIR/out/board.png"});
    // These rows spell out the whole command, as each has its own --out or sizes. The width of
    // 16000 lies below the 16385 that BoardCases has refused as an option, so that row is turned
    // down for the size of the whole board and not for its width alone.
    const std::vector<THostileCase> outputs{
        {"a folder as the output", {"render", "--out", "DIR/folder.png"}, 1, {"--out", "DIR/folder.png", "a folder"}},
        {"a FIFO as the output", {"render", "--out", "DIR/fifo.gif"}, 1, {"--out", "DIR/fifo.gif", "a FIFO"}},
        {"an output in a missing folder",
         {"render", "--out", "DIR/missing/board.gif"},
         1,
         {"--out", "Cannot create", "DIR/missing/board.gif"}},
        {"control characters in the output",
         {"render", "--out", "DIR/out/\x1b]0;x\x07.jpg"},
         2,
         {"\\x1B]0;x\\x07.jpg"}},
        // Sizes are checked once the board is made, which play and ledboard do on their display.
        {"a board beyond the largest picture",
         {"render", "--out", "DIR/out/board.png", "--width", "16000", "--height", "65536"},
         2,
         {"--width 16000 and --height 65536: a board of 16000 x 65536 pixels is beyond the largest picture"}},
        {"a text too long for its strip",
         {"render", "--out", "DIR/out/board.png", "--dot-font", "--led-size", "64", "--width", "100",
          std::string(2000, '7')},
         2,
         {"TEXT: a text of 2000 characters makes a strip of 780200 x 520 pixels, beyond the largest picture",
          "at these settings the text may have about "}},
    };
    // Joined only after BoardCases has put its command in front of its own rows; these already
    // begin with render.
    cases.insert(cases.end(), outputs.begin(), outputs.end());
    QvTest::ExpectEachRefusedCleanly(QV_QUORVENTA_COMMAND, cases);
}

TEST(HostileInput, QuorventaPlayAndLedboardRefuseBeforeTheyShowAnything)
{
    QvTest::ExpectEachRefusedCleanly(QV_QUORVENTA_COMMAND, BoardCases({"play"}));
    // The display named here is not meant to exist. The refusal must still name the bad option and
    // end with 2, which shows that the options are checked before the display is opened.
    QvTest::ExpectEachRefusedCleanly(QV_LEDBOARD, BoardCases({"--display", ":no-such-display"}));
}

TEST(HostileInput, Qvpkg)
{
    std::vector<THostileCase> cases;
    // Each command gets the same six rows, 24 cases in all, because each of them opens the file
    // for itself.
    for (const char* command : {"info", "resources", "exports", "units"}) {
        const std::vector<THostileCase> each{
            {"a device", {command, "/dev/zero"}, 2, {"/dev/zero", "a character device"}},
            {"a FIFO", {command, "DIR/fifo"}, 2, {"DIR/fifo", "a FIFO"}},
            {"a folder", {command, "DIR/folder.png"}, 2, {"DIR/folder.png", "a folder"}},
            {"text", {command, "DIR/words.png"}, 2, {"DIR/words.png", "not an ELF file"}},
            {"a missing file", {command, "DIR/missing/x.bpl"}, 2, {"DIR/missing/x.bpl"}},
            {"control characters in a name", {command, "DIR/\x1b[31m\n.bpl"}, 2, {"DIR/\\x1B[31m\\n.bpl"}},
        };
        // The rows are gathered first, so that a single call below checks them for all four
        // commands.
        cases.insert(cases.end(), each.begin(), each.end());
    }
    QvTest::ExpectEachRefusedCleanly(QV_QVPKG, cases);
}

}  // namespace
