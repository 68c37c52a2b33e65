#pragma once
// Whether a standard stream reaches a person at a terminal rather than a file or a pipe.
#include <cstdio>

namespace QuorventaTool {

bool IsTerminal(std::FILE* stream);

}  // namespace QuorventaTool
