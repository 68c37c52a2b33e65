#pragma once
// Runs the built quorventa command as a user would, with its output and errors caught in files.
#include <string>
#include <vector>

#include "Programs.hpp"

namespace QvTest {

// Runs quorventa with the arguments, standard input from the file (none when empty), in the
// current folder.
TProgramRun RunQuorventa(const std::vector<std::string>& arguments, const std::string& input = "");

// Runs quorventa render with the arguments, expecting status 0 and nothing on standard error.
void RenderOk(const std::vector<std::string>& args);

// The arguments followed by more.
std::vector<std::string> Args(std::vector<std::string> args, const std::vector<std::string>& more);

// A 6-column board of 3-pixel LEDs (pitch 4) showing one dot-font digit: the strip is 18 LED
// columns, 72 pixels: a lead-in of 7, the digit's 6, a tail of 5. The last position, 13, is the
// first whose window starts past the digit, so a cycle has 14 frames.
// render's arguments for several seconds of GIF into out: the temporary stands beside the target
// long enough to be seen.
std::vector<std::string> SlowGif(const std::string& out);
// True once the folder holds more than one file (within two minutes).
bool TemporaryAppears(const TScratchFolder& folder);

inline const std::vector<std::string> OneDigitBoard{"--dot-font", "--led-size", "3", "--columns", "6"};
constexpr int OneDigitBoardFrames = 14;

}  // namespace QvTest
