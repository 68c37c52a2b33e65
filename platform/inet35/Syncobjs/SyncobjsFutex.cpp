#include <quorventa/Syncobjs.hpp>

#include <atomic>
#include <climits>
#include <ctime>
#include <mutex>

#include <quorventa/Windows.hpp>

#include "FutexInternal.hpp"

namespace Syncobjs {

using Detail::FutexWait;
using Detail::FutexWake;

namespace {

// The event is one futex word: the set bit, the destroying bit and the count of waits under way.
// A mutex and condition variable would cost a system call on every wake, as the woken wait takes
// the mutex back marked contended; on this word a wait that times out makes one call, and a
// signal none when nothing waits.
constexpr std::uint32_t SetBit = 1;
constexpr std::uint32_t DestroyingBit = 2;
constexpr std::uint32_t OneWaiter = 4;

bool HasWaiters(std::uint32_t word) { return word >= OneWaiter; }

timespec DeadlineAfter(std::uint32_t timeoutMs)
{
    timespec deadline{};
    ::clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += static_cast<time_t>(timeoutMs / 1000);
    deadline.tv_nsec += static_cast<long>(timeoutMs % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        ++deadline.tv_sec;
        deadline.tv_nsec -= 1000000000L;
    }
    return deadline;
}

}  // namespace

struct TEvent::TState {
    TState(bool manualReset, bool initialState) : ManualReset(manualReset), Word(initialState ? SetBit : 0) {}

    // Counts this wait out; the destructor waits for the last one to leave.
    TWaitResult Leave(TWaitResult result)
    {
        if (Word.fetch_sub(OneWaiter, std::memory_order_acq_rel) & DestroyingBit) FutexWake(Word, INT_MAX);
        return result;
    }

    const bool ManualReset;
    std::atomic<std::uint32_t> Word;
};

TEvent::TEvent(void*, bool manualReset, bool initialState, const AnsiString& name)
    : state_(std::make_unique<TState>(manualReset, initialState)), name_(name)
{
}

TEvent::~TEvent()
{
    std::atomic<std::uint32_t>& word = state_->Word;
    if (HasWaiters(word.fetch_or(DestroyingBit, std::memory_order_acq_rel))) FutexWake(word, INT_MAX);
    for (std::uint32_t now = word.load(std::memory_order_acquire); HasWaiters(now);
         now = word.load(std::memory_order_acquire))
        FutexWait(word, now, nullptr);
}

TWaitResult TEvent::WaitFor(std::uint32_t timeoutMs)
{
    TState& state = *state_;
    const bool infinite = timeoutMs == Windows::INFINITE;
    const timespec deadline = infinite ? timespec{} : DeadlineAfter(timeoutMs);
    std::uint32_t word = state.Word.fetch_add(OneWaiter, std::memory_order_acq_rel) + OneWaiter;
    // After the deadline the word is looked at once more, as a condition variable's predicate is.
    bool timedOut = timeoutMs == 0;
    for (;;) {
        if (word & DestroyingBit) return state.Leave(wrAbandoned);
        if (word & SetBit) {
            if (state.ManualReset || state.Word.compare_exchange_weak(word, word & ~SetBit, std::memory_order_acq_rel))
                return state.Leave(wrSignaled);
            continue;
        }
        if (timedOut) return state.Leave(wrTimeout);
        timedOut = !FutexWait(state.Word, word, infinite ? nullptr : &deadline);
        word = state.Word.load(std::memory_order_acquire);
    }
}

void TEvent::SetEvent()
{
    TState& state = *state_;
    const std::uint32_t before = state.Word.fetch_or(SetBit, std::memory_order_acq_rel);
    // A wait sleeps only while the bit is clear, so one set before has woken what it had to.
    if (!(before & SetBit) && HasWaiters(before)) FutexWake(state.Word, state.ManualReset ? INT_MAX : 1);
}

void TEvent::ResetEvent() { state_->Word.fetch_and(~SetBit, std::memory_order_release); }

struct TCriticalSection::TState {
    std::recursive_mutex Mutex;
};

TCriticalSection::TCriticalSection() : state_(std::make_unique<TState>()) {}
TCriticalSection::~TCriticalSection() = default;
void TCriticalSection::Acquire() { state_->Mutex.lock(); }
void TCriticalSection::Release() { state_->Mutex.unlock(); }

}  // namespace Syncobjs
