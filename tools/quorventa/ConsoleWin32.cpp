#include "Console.hpp"

#include <windows.h>

#include <io.h>

namespace QuorventaTool {

// The C runtime's isatty holds every character device a terminal, NUL included; only a console
// has a console mode.
bool IsTerminal(std::FILE* stream)
{
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream)));
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) != 0;
}

}  // namespace QuorventaTool
