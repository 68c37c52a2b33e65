#include <quorventa/Syncobjs.hpp>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace Syncobjs {

namespace {

HANDLE NewEvent(bool manualReset, bool initialState, const AnsiString& name)
{
    // Unnamed, so that two events of one name never share state.
    const HANDLE event = ::CreateEventW(nullptr, manualReset, initialState, nullptr);
    if (!event)
        throw Sysutils::EOutOfResources("TEvent '" + name.str() + "': CreateEvent failed with error " +
                                        std::to_string(::GetLastError()));
    return event;
}

class TLock {
public:
    explicit TLock(CRITICAL_SECTION& section) : section_(section) { ::EnterCriticalSection(&section_); }
    ~TLock() { ::LeaveCriticalSection(&section_); }
    TLock(const TLock&) = delete;
    TLock& operator=(const TLock&) = delete;

private:
    CRITICAL_SECTION& section_;
};

}  // namespace

// The system's event, and a second one that the destructor sets to abandon the waits under way;
// the critical section guards the count of those waits.
struct TEvent::TState {
    TState(bool manualReset, bool initialState, const AnsiString& name)
        : Event(NewEvent(manualReset, initialState, name)), Abandon(nullptr)
    {
        try {
            Abandon = NewEvent(true, false, name);
        } catch (...) {
            ::CloseHandle(Event);
            throw;
        }
        ::InitializeCriticalSection(&Lock);
        ::InitializeConditionVariable(&Drained);
    }
    ~TState()
    {
        ::DeleteCriticalSection(&Lock);
        ::CloseHandle(Abandon);
        ::CloseHandle(Event);
    }
    TState(const TState&) = delete;
    TState& operator=(const TState&) = delete;

    // The abandoning event first: when both are set, the wait reports it and leaves the event set.
    TWaitResult Wait(std::uint32_t timeoutMs) const
    {
        using TClock = std::chrono::steady_clock;
        const HANDLE handles[] = {Abandon, Event};
        const TClock::time_point deadline = TClock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            DWORD wait = INFINITE;
            if (timeoutMs != INFINITE) {
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - TClock::now()).count();
                wait = static_cast<DWORD>(std::clamp<std::int64_t>(left, 0, INFINITE - 1));
            }
            switch (::WaitForMultipleObjects(2, handles, FALSE, wait)) {
            case WAIT_OBJECT_0:
                return wrAbandoned;
            case WAIT_OBJECT_0 + 1:
                return wrSignaled;
            // The system's clock may end a wait a little early; a time-out comes no sooner than asked.
            case WAIT_TIMEOUT:
                if (TClock::now() >= deadline) return wrTimeout;
                break;
            default:
                return wrError;
            }
        }
    }

    HANDLE Event;
    HANDLE Abandon;
    CRITICAL_SECTION Lock;
    CONDITION_VARIABLE Drained;
    int Waiters = 0;
    bool Destroying = false;
};

TEvent::TEvent(void*, bool manualReset, bool initialState, const AnsiString& name)
    : state_(std::make_unique<TState>(manualReset, initialState, name)), name_(name)
{
}

TEvent::~TEvent()
{
    TState& state = *state_;
    const TLock lock(state.Lock);
    state.Destroying = true;
    ::SetEvent(state.Abandon);
    while (state.Waiters > 0) ::SleepConditionVariableCS(&state.Drained, &state.Lock, INFINITE);
}

TWaitResult TEvent::WaitFor(std::uint32_t timeoutMs)
{
    TState& state = *state_;
    {
        const TLock lock(state.Lock);
        ++state.Waiters;
    }
    const TWaitResult result = state.Wait(timeoutMs);
    const TLock lock(state.Lock);
    --state.Waiters;
    // Woken under the lock: once the destructor sees no waiter, nothing here touches the event.
    if (state.Destroying) {
        ::WakeAllConditionVariable(&state.Drained);
        return wrAbandoned;
    }
    return result;
}

void TEvent::SetEvent() { ::SetEvent(state_->Event); }
void TEvent::ResetEvent() { ::ResetEvent(state_->Event); }

struct TCriticalSection::TState {
    TState() { ::InitializeCriticalSection(&Section); }
    ~TState() { ::DeleteCriticalSection(&Section); }
    TState(const TState&) = delete;
    TState& operator=(const TState&) = delete;

    CRITICAL_SECTION Section;
};

TCriticalSection::TCriticalSection() : state_(std::make_unique<TState>()) {}
TCriticalSection::~TCriticalSection() = default;
void TCriticalSection::Acquire() { ::EnterCriticalSection(&state_->Section); }
void TCriticalSection::Release() { ::LeaveCriticalSection(&state_->Section); }

}  // namespace Syncobjs
