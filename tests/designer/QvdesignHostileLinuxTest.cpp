// The qvdesign command fed hostile scripts and files: devices, FIFOs, folders, endless input.
#include <gtest/gtest.h>

#include "HostileInput.hpp"

namespace {

TEST(Qvdesign, HostileScriptsAndFilesGiveOneLineTheirStatusAndWriteNothing)
{
    using QvTest::THostileCase;
    const std::string load = "load-package quorventa\nnew-form\nadd TLedScroller\n";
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
        THostileCase("a folder to save to", {}, 1, {"<stdin>:2: ", "DIR/folder.png", "a folder"})
            .Running("new-form\nsave DIR/folder.png\n"),
        THostileCase("control characters in a name", {}, 2, {"<stdin>:1: ", "DIR/\\x1B[2Jx"})
            .Running("open DIR/\x1b[2Jx\n"),
    };
    QvTest::ExpectEachRefusedCleanly(QV_QVDESIGN_COMMAND, cases);
}

}  // namespace
