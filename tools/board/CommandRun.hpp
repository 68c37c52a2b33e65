#pragma once
// How the board commands end: help on standard output, and any error as one line
// "NAME: message" on standard error (control characters in it escaped, so that an argument echoed
// there cannot reach the terminal raw), with status 2 for bad input and 1 for anything else.
#include <functional>

namespace CLI {
class App;
}

namespace QuorventaTool {

// Parses the arguments with app, then calls run for the command's status. The platform's errors
// count as bad input, except a display that cannot be used.
int RunCommand(CLI::App& app, int argc, char** argv, const std::function<int()>& run);

}  // namespace QuorventaTool
