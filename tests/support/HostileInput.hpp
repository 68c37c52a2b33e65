#pragma once
// Programs run on hostile input: special files, lying files, control characters in names,
// missing folders. Each case must give one line on standard error naming the input and the
// reason, the documented status, no output, nothing written, in bounded time and memory.
#include <string>
#include <utility>
#include <vector>

#include "Programs.hpp"

namespace QvTest {

struct THostileCase {
    THostileCase(std::string label, std::vector<std::string> arguments, int status, std::vector<std::string> named)
        : Label(std::move(label)), Arguments(std::move(arguments)), Status(status), Named(std::move(named))
    {
    }
    // Standard input from the file ("DIR" expanded).
    THostileCase& Reading(std::string input)
    {
        Input = std::move(input);
        return *this;
    }
    // Standard input from the file DIR/script.txt holding the text ("DIR" expanded).
    THostileCase& Running(std::string script)
    {
        Script = std::move(script);
        return *this;
    }
    // What the program prints before it meets the hostile input.
    THostileCase& Printing(std::string output)
    {
        Output = std::move(output);
        return *this;
    }

    std::string Label;
    // "DIR" in an argument stands for the hostile folder's path.
    std::vector<std::string> Arguments;
    int Status;
    // Parts of the one line of errors, "DIR" expanded as in the arguments.
    std::vector<std::string> Named;
    std::string Input = "/dev/null";
    std::string Script;
    std::string Output;
};

// A folder holding: fifo and fifo.gif (FIFOs), folder.png (a folder), words.png (text), lying.png (a PNG
// header claiming 16000 x 16000 pixels and no data), huge.bmp (a BMP header claiming
// 70000 x 70000), and an empty folder out/ for what a program should not write.
class THostileFolder : public TScratchFolder {
public:
    THostileFolder();
    // Every entry below the folder with its size: what a run must leave as it was.
    std::vector<std::string> Contents() const;
};

// Runs each case in a fresh hostile folder and checks what every case must hold.
void ExpectEachRefusedCleanly(const std::string& program, const std::vector<THostileCase>& cases);

}  // namespace QvTest
