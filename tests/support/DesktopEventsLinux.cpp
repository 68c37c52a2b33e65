/*
 * Wakes the UI thread's wait through a pipe: each Notify adds one byte, and the read end stays
 * readable until Drain has emptied it.
 */
#include "DesktopEvents.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>

namespace QvTest {

TDesktopEvents::TDesktopEvents()
{
    // Non-blocking, so that Drain's last read returns on an empty pipe instead of waiting.
    if (::pipe2(handles_, O_NONBLOCK | O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
}

TDesktopEvents::~TDesktopEvents()
{
    ::close(handles_[0]);
    ::close(handles_[1]);
}

int TDesktopEvents::Descriptor() const { return handles_[0]; }

void TDesktopEvents::Notify()
{
    const char one = 1;
    if (::write(handles_[1], &one, 1) != 1) throw std::runtime_error("the pipe takes no notice");
}

void TDesktopEvents::Drain()
{
    char drained[64];
    while (::read(handles_[0], drained, sizeof drained) > 0) {
    }
}

}  // namespace QvTest
