#include "QueueWakeUp.hpp"

#include <windows.h>

#include <string>

#include <quorventa/Sysutils.hpp>

namespace Windows::Detail {

namespace {

HANDLE EventOf(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

}  // namespace

// A manual-reset event: a signal stays until Drain, as the Linux counter does.
TQueueWakeUp::TQueueWakeUp() : handle_(reinterpret_cast<std::intptr_t>(::CreateEventW(nullptr, TRUE, FALSE, nullptr)))
{
    if (handle_ == 0)
        throw Sysutils::EOutOfResources("Windows: no event for the message queue: CreateEvent failed with error " +
                                        std::to_string(::GetLastError()));
}

TQueueWakeUp::~TQueueWakeUp() { ::CloseHandle(EventOf(handle_)); }

void TQueueWakeUp::Signal() { ::SetEvent(EventOf(handle_)); }

// A backend of this system delivers its events to the thread's own message queue, so that is what
// the wait watches besides the event.
void TQueueWakeUp::Wait(int, int timeoutMs)
{
    const HANDLE event = EventOf(handle_);
    ::MsgWaitForMultipleObjectsEx(1, &event, timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs), QS_ALLINPUT,
                                  MWMO_INPUTAVAILABLE);
}

void TQueueWakeUp::Drain() { ::ResetEvent(EventOf(handle_)); }

}  // namespace Windows::Detail
