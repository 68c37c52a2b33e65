#include "QueueWakeUpInternal.hpp"

#include <linux/futex.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>

#include <quorventa/Sysutils.hpp>
#include <quorventa/Windows.hpp>

namespace Windows::Detail {

namespace {

// Without backend events the UI thread sleeps on a futex word, so that a signal costs one call
// and the wake none beyond the wait; with them it polls their descriptor and an event descriptor.
constexpr std::uint32_t SignalledBit = 1;
// Set while Wait polls: a signal then goes through the event descriptor.
constexpr std::uint32_t PollingBit = 2;

int NewEventDescriptor()
{
    const int descriptor = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (descriptor < 0)
        throw Sysutils::EOutOfResources(std::string("Windows: no event descriptor for the message queue: ") +
                                        std::strerror(errno));
    return descriptor;
}

}  // namespace

struct TQueueWakeUp::TState {
    std::atomic<std::uint32_t> Word{0};
    const int Descriptor = NewEventDescriptor();

    void WaitOnWord(int timeoutMs)
    {
        const timespec timeout{timeoutMs / 1000, static_cast<long>(timeoutMs % 1000) * 1000000L};
        // Returns at once when a signal came first; an interrupted wait is as good as a short one.
        ::syscall(SYS_futex, &Word, FUTEX_WAIT_PRIVATE, 0, timeoutMs < 0 ? nullptr : &timeout, nullptr, 0);
    }

    void Poll(int backendEvents, int timeoutMs)
    {
        if (Word.fetch_or(PollingBit, std::memory_order_acq_rel) & SignalledBit) {
            Word.fetch_and(~PollingBit, std::memory_order_release);
            return;
        }
        pollfd descriptors[] = {{backendEvents, POLLIN, 0}, {Descriptor, POLLIN, 0}};
        if (::poll(descriptors, 2, timeoutMs) > 0 && (descriptors[1].revents & POLLIN)) {
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t read = ::read(Descriptor, &count, sizeof count);
        }
        // A signal that saw the bit may write after the read above; the next poll then returns
        // early once and reads it.
        Word.fetch_and(~PollingBit, std::memory_order_release);
    }
};

TQueueWakeUp::TQueueWakeUp() : state_(std::make_unique<TState>()) {}

TQueueWakeUp::~TQueueWakeUp() { ::close(state_->Descriptor); }

void TQueueWakeUp::Signal()
{
    const std::uint32_t before = state_->Word.fetch_or(SignalledBit, std::memory_order_acq_rel);
    // A signal not yet drained has woken the wait already, or the wait will not sleep.
    if (before & SignalledBit) return;
    if (before & PollingBit) {
        const std::uint64_t one = 1;
        // A full counter already wakes the reader, so a failed write loses nothing.
        [[maybe_unused]] const ssize_t written = ::write(state_->Descriptor, &one, sizeof one);
    } else {
        ::syscall(SYS_futex, &state_->Word, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
    }
}

void TQueueWakeUp::Wait(int backendEvents, int timeoutMs)
{
    if (backendEvents == TWindowBackend::NoEvents)
        state_->WaitOnWord(timeoutMs);
    else
        state_->Poll(backendEvents, timeoutMs);
}

void TQueueWakeUp::Drain() { state_->Word.fetch_and(~SignalledBit, std::memory_order_acq_rel); }

}  // namespace Windows::Detail
