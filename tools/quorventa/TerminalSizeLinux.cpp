#include "TerminalSize.hpp"

#include <sys/ioctl.h>

namespace QuorventaTool {

TTerminalSize QueryTerminalSize(int fd)
{
    winsize size{};
    if (::ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return {};
    return {size.ws_col, size.ws_row};
}

}  // namespace QuorventaTool
