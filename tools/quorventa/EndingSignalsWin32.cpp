#include "EndingSignals.hpp"

#include <windows.h>

namespace QuorventaTool {

namespace {

// The system calls this on a thread of its own, where the renderer's files cannot be ended
// safely; none needs to be: ending the process at once closes the unfinished temporary, which the
// system then deletes (Sysutils::TFileAside), the target as it was. 130, as Ctrl-C ends on Linux.
BOOL WINAPI OnConsoleControl(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    ::TerminateProcess(::GetCurrentProcess(), 130);
    return TRUE;
}

}  // namespace

TTemporariesRemovedOnSignals::TTemporariesRemovedOnSignals() { ::SetConsoleCtrlHandler(OnConsoleControl, TRUE); }
TTemporariesRemovedOnSignals::~TTemporariesRemovedOnSignals() { ::SetConsoleCtrlHandler(OnConsoleControl, FALSE); }

}  // namespace QuorventaTool
