#include "CommandArguments.hpp"

#include <algorithm>

namespace QuorventaTool {

// The terminal's bytes, taken to be UTF-8 as the tools' input is.
std::vector<std::string> Utf8Arguments(int argc, char** argv) { return {argv + std::min(argc, 1), argv + argc}; }

}  // namespace QuorventaTool
