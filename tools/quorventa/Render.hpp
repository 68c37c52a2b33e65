#pragma once
// `quorventa render`: the board as a PNG at one scroll position, or one full cycle as a GIF.
#include "CommandLine.hpp"

namespace QuorventaTool {

// The exit status; bad input raises a Sysutils exception naming it, and then nothing is written.
int Render(const TCommandLine& line);

}  // namespace QuorventaTool
