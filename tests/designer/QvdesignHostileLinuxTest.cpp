// The qvdesign command fed hostile scripts and files: devices, FIFOs, folders, endless input.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "HostileInput.hpp"

namespace {

TEST(Qvdesign, HostileScriptsAndFilesGiveOneLineTheirStatusAndWriteNothing)
{
    using QvTest::THostileCase;
    const std::string load = "load-package quorventa\nnew-form\nadd TLedScroller\n";
    // Status 2 goes with input that is refused, and status 1 with the one case where writing the
    // result fails. The name with an escape character must come back as the visible text \x1B, so
    // that the message can't drive a terminal.
    const std::vector<THostileCase> cases{
        {"a device as the script", {"/dev/zero"}, 2, {"script '/dev/zero'", "a character device"}},
        {"a FIFO as the script", {"DIR/fifo"}, 2, {"script 'DIR/fifo'", "a FIFO"}},
        {"a folder as the script", {"DIR/folder.png"}, 2, {"script 'DIR/folder.png'", "a folder"}},
        {"a missing script", {"DIR/missing/script.txt"}, 2, {"DIR/missing/script.txt", "No such file"}},
        THostileCase("endless standard input", {}, 2, {"<stdin> holds more than 16777216 bytes"}).Reading("/dev/zero"),
        THostileCase("a device as a form", {}, 2, {"<stdin>:1: ", "form file '/dev/zero'", "a character device"})
            .Running("open /dev/zero\n"),
        THostileCase("a FIFO as a form", {}, 2, {"<stdin>:1: ", "DIR/fifo", "a FIFO"}).Running("open DIR/fifo\n"),
        THostileCase("a device as a picture", {}, 2, {"<stdin>:4: ", "picture file '/dev/zero'", "a character device"})
            .Running(load + "set LedScroller1.ImageLedOn '/dev/zero'\n")
            .Printing("LedScroller1\n"),
        THostileCase("a lying picture", {}, 2, {"<stdin>:4: ", "too short for 16000 x 16000"})
            .Running(load + "set LedScroller1.ImageLedOn 'DIR/lying.png'\n")
            .Printing("LedScroller1\n"),
        THostileCase("a font size past the largest", {}, 2,
                     {"<stdin>:4: ", "Font size 2147483647 is outside -768..768"})
            .Running(load + "set LedScroller1.Font.Size 2147483647\nget LedScroller1.Font.Size\n")
            .Printing("LedScroller1\n"),
        THostileCase("a folder to save to", {}, 1, {"<stdin>:2: ", "DIR/folder.png", "a folder"})
            .Running("new-form\nsave DIR/folder.png\n"),
        THostileCase("control characters in a name", {}, 2, {"<stdin>:1: ", "DIR/\\x1B[2Jx"})
            .Running("open DIR/\x1b[2Jx\n"),
    };
    QvTest::ExpectEachRefusedCleanly(QV_QVDESIGN_COMMAND, cases);
}

// 24 lines asking for a form of 256 MB and six boards of 256 MB each: the fourth board passes the
// budget. The thread sanitizer keeps four bytes of shadow for every byte the program touches.
TEST(Qvdesign, AScriptAskingForMorePicturesThanAFormMayHoldStopsAtThatLineInOneLine)
{
#ifdef __SANITIZE_THREAD__
    // One byte for the data itself and four for its shadow.
    constexpr std::uint64_t TouchedPerByte = 5;
#else
    constexpr std::uint64_t TouchedPerByte = 1;
#endif
    const QvTest::TScratchFolder folder;
    std::string script = "load-package quorventa\nnew-form\nset Form1.Width 8000\nset Form1.Height 8000\n";
    for (int board = 1; board <= 6; ++board) {
        const std::string name = "LedScroller" + std::to_string(board);
        script += "add TLedScroller\nset " + name + ".Width 8000\nset " + name + ".Height 4000\n";
    }
    // Neither line is reached; a form.txt in the folder would mean the script went on after the
    // refusal.
    script += "save form.txt\nopen form.txt\n";
    // The address space is held to 5 * 2^29 bytes, 2.5 GiB, so a program that ignored its budget
    // would run out rather than burden the machine. The shift is done in 64 bits because the
    // result doesn't fit a 32-bit int.
    const QvTest::TProgramRun run =
        QvTest::RunProgram(QV_QVDESIGN_COMMAND, {}, folder.Path(), folder.Write("script.txt", script),
                           {.Seconds = 60, .AddressSpaceBytes = std::uint64_t{5} << 29});
    EXPECT_EQ(run.ExitCode, 2);
    // The fourth name is printed although its board fails: add succeeds, and the refusal comes two
    // lines later, at Height.
    EXPECT_EQ(run.Output, "LedScroller1\nLedScroller2\nLedScroller3\nLedScroller4\n");
    EXPECT_THAT(run.Errors, testing::MatchesRegex("qvdesign: <stdin>:16: Cannot set Height to 4000: A bitmap of "
                                                  "8000 x 4000 pixels would pass the 1073741824 bytes of pictures "
                                                  "allowed here \\([0-9]+ are taken\\)\n"));
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"script.txt"});
    // The bound is 1.5 GiB of touched memory, half a GiB above the picture budget, and five times
    // that under the thread sanitizer.
    EXPECT_LT(run.PeakMemoryBytes, TouchedPerByte * (std::uint64_t{1536} << 20));
}

}  // namespace
