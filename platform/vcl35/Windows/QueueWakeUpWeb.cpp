#include "QueueWakeUpInternal.hpp"

#include <emscripten/threading.h>

#include <atomic>
#include <cmath>
#include <cstdint>

namespace Windows::Detail {

// The UI thread sleeps on a futex word. A page's backend has no descriptor to poll: what the page
// sees wakes the queue, which signals the word.
struct TQueueWakeUp::TState {
    std::atomic<std::uint32_t> Word{0};

    std::uint32_t* Address() { return reinterpret_cast<std::uint32_t*>(&Word); }
};

TQueueWakeUp::TQueueWakeUp() : state_(std::make_unique<TState>()) {}

TQueueWakeUp::~TQueueWakeUp() = default;

void TQueueWakeUp::Signal()
{
    // A signal not yet drained has woken the wait already, or the wait will not sleep.
    if (state_->Word.exchange(1, std::memory_order_acq_rel) == 0) emscripten_futex_wake(state_->Address(), 1);
}

// Returns at once when a signal came first.
void TQueueWakeUp::Wait(int, int timeoutMs)
{
    emscripten_futex_wait(state_->Address(), 0, timeoutMs < 0 ? INFINITY : static_cast<double>(timeoutMs));
}

void TQueueWakeUp::Drain() { state_->Word.store(0, std::memory_order_release); }

}  // namespace Windows::Detail
