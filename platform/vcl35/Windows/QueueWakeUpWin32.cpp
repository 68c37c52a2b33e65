#include "QueueWakeUpInternal.hpp"

#include <quorventa/Sysutils.hpp>
#include <quorventa/Windows.hpp>

#include <windows.h>

#include <string>

namespace Windows::Detail {

namespace {

// A manual-reset event: a signal stays until Drain, as the Linux word does.
HANDLE NewEvent()
{
    const HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!event)
        throw Sysutils::EOutOfResources("Windows: no event for the message queue: CreateEvent failed with error " +
                                        std::to_string(::GetLastError()));
    return event;
}

}  // namespace

struct TQueueWakeUp::TState {
    const HANDLE Event = NewEvent();
};

TQueueWakeUp::TQueueWakeUp() : state_(std::make_unique<TState>()) {}

TQueueWakeUp::~TQueueWakeUp() { ::CloseHandle(state_->Event); }

void TQueueWakeUp::Signal() { ::SetEvent(state_->Event); }

// A backend of this system delivers its events to the thread's own message queue, so that is what
// the wait watches besides the event; without such a backend, input there is nobody's and must
// not end the wait.
void TQueueWakeUp::Wait(int backendEvents, int timeoutMs)
{
    const DWORD timeout = timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs);
    if (backendEvents == TWindowBackend::ThreadMessages)
        ::MsgWaitForMultipleObjectsEx(1, &state_->Event, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    else
        ::WaitForSingleObject(state_->Event, timeout);
}

void TQueueWakeUp::Drain() { ::ResetEvent(state_->Event); }

}  // namespace Windows::Detail
