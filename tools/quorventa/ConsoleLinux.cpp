/*
 * Asks isatty about the stream's descriptor; an error counts as no terminal.
 */
#include "Console.hpp"

#include <unistd.h>

namespace QuorventaTool {

bool IsTerminal(std::FILE* stream) { return ::isatty(::fileno(stream)) == 1; }

}  // namespace QuorventaTool
