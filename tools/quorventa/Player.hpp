#pragma once
// `quorventa play`: the marquee in this terminal, run by the control's own scroll thread and the
// application's message loop, shown through the terminal backend, until q, Ctrl-C, a signal or
// the passes asked for. A new terminal size rebuilds the board for it, from the start.
#include "CommandLine.hpp"

namespace QuorventaTool {

// The exit status: 0 after q or the passes, 130 after Ctrl-C, 128 + the signal's number after a
// stop signal.
int Play(const TCommandLine& line);

}  // namespace QuorventaTool
