#include "DesktopEvents.hpp"

#include <quorventa/Windows.hpp>

// Last: the system's macros must not meet the layer's headers.
#include <windows.h>

#include <stdexcept>

namespace QvTest {

namespace {

constexpr UINT Notice = WM_APP + 1;

}  // namespace

// The first look at the queue gives the thread one; the first handle is the thread's id.
TDesktopEvents::TDesktopEvents()
{
    MSG message;
    ::PeekMessageW(&message, nullptr, Notice, Notice, PM_NOREMOVE);
    handles_[0] = static_cast<int>(::GetCurrentThreadId());
}

TDesktopEvents::~TDesktopEvents() { Drain(); }

int TDesktopEvents::Descriptor() const { return Windows::TWindowBackend::ThreadMessages; }

void TDesktopEvents::Notify()
{
    if (!::PostThreadMessageW(static_cast<DWORD>(handles_[0]), Notice, 0, 0))
        throw std::runtime_error("the UI thread's queue takes no notice");
}

void TDesktopEvents::Drain()
{
    MSG message;
    while (::PeekMessageW(&message, nullptr, Notice, Notice, PM_REMOVE)) {
    }
}

}  // namespace QvTest
