/*
 * Builds the event from a mutex, a flag and two condition variables, and the critical section from
 * a recursive mutex. Waits block on Signalled until the flag is set or destruction begins;
 * SetEvent and ResetEvent change the flag under the same mutex. The destructor wakes the waits and
 * blocks on Drained until the last has left, so the state outlives them.
 */
#include <quorventa/Syncobjs.hpp>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include <quorventa/Windows.hpp>

namespace Syncobjs {

struct TEvent::TState {
    TState(bool manualReset, bool initialState) : ManualReset(manualReset), Set(initialState) {}

    std::mutex Mutex;
    std::condition_variable Signalled;
    std::condition_variable Drained;
    const bool ManualReset;
    bool Set;
    bool Destroying = false;
    int Waiters = 0;
};

TEvent::TEvent(void*, bool manualReset, bool initialState, const AnsiString& name)
    : state_(std::make_unique<TState>(manualReset, initialState)), name_(name)
{
}

TEvent::~TEvent()
{
    TState& state = *state_;
    std::unique_lock lock(state.Mutex);
    state.Destroying = true;
    state.Signalled.notify_all();
    state.Drained.wait(lock, [&state] { return state.Waiters == 0; });
}

TWaitResult TEvent::WaitFor(std::uint32_t timeoutMs)
{
    TState& state = *state_;
    std::unique_lock lock(state.Mutex);
    // Rechecked under the lock at each wake, so a spurious wake, or a signal another wait has
    // already taken, puts this one back to sleep.
    const auto released = [&state] { return state.Set || state.Destroying; };
    ++state.Waiters;
    bool woken = true;
    if (timeoutMs == Windows::INFINITE) {
        state.Signalled.wait(lock, released);
    } else {
        // Fixed once, so repeated wakes do not lengthen the wait.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        woken = state.Signalled.wait_until(lock, deadline, released);
    }
    --state.Waiters;
    // Notified under the lock: once the destructor sees no waiter, nothing here touches the event.
    if (state.Destroying) {
        state.Drained.notify_all();
        return wrAbandoned;
    }
    if (!woken) return wrTimeout;
    // Cleared before the lock is released, so no second wait takes the same signal; two SetEvent
    // calls before a wait still release only one.
    if (!state.ManualReset) state.Set = false;
    return wrSignaled;
}

void TEvent::SetEvent()
{
    TState& state = *state_;
    std::lock_guard lock(state.Mutex);
    state.Set = true;
    if (state.ManualReset) {
        state.Signalled.notify_all();
    } else {
        state.Signalled.notify_one();
    }
}

void TEvent::ResetEvent()
{
    std::lock_guard lock(state_->Mutex);
    state_->Set = false;
}

struct TCriticalSection::TState {
    std::recursive_mutex Mutex;
};

TCriticalSection::TCriticalSection() : state_(std::make_unique<TState>()) {}
TCriticalSection::~TCriticalSection() = default;
void TCriticalSection::Acquire() { state_->Mutex.lock(); }
void TCriticalSection::Release() { state_->Mutex.unlock(); }

}  // namespace Syncobjs
