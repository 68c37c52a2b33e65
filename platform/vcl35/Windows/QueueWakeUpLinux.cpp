#include "QueueWakeUp.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <quorventa/Sysutils.hpp>

namespace Windows::Detail {

TQueueWakeUp::TQueueWakeUp() : handle_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    if (handle_ < 0)
        throw Sysutils::EOutOfResources(std::string("Windows: no event descriptor for the message queue: ") +
                                        std::strerror(errno));
}

TQueueWakeUp::~TQueueWakeUp() { ::close(static_cast<int>(handle_)); }

void TQueueWakeUp::Signal()
{
    const std::uint64_t one = 1;
    // A full counter already wakes the reader, so a failed write loses nothing.
    [[maybe_unused]] const ssize_t written = ::write(static_cast<int>(handle_), &one, sizeof one);
}

void TQueueWakeUp::Wait(int backendEvents, int timeoutMs)
{
    pollfd descriptors[] = {{backendEvents, POLLIN, 0}, {static_cast<int>(handle_), POLLIN, 0}};
    // An interrupted wait is as good as a short one: the caller looks again.
    ::poll(descriptors, 2, timeoutMs);
}

void TQueueWakeUp::Drain()
{
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t read = ::read(static_cast<int>(handle_), &count, sizeof count);
}

}  // namespace Windows::Detail
