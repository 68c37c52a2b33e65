// Internal to inet35.bpl; not installed.
#pragma once
// The futex word the event waits on, through the target's own calls (FutexLinux.cpp, FutexWeb.cpp).
// Internal to the Syncobjs unit.
#include <atomic>
#include <cstdint>
#include <ctime>

namespace Syncobjs::Detail {

// False once the deadline (CLOCK_MONOTONIC; none when null) has passed; true when woken, when the
// word no longer held expected, or when interrupted: the caller looks again.
bool FutexWait(std::atomic<std::uint32_t>& word, std::uint32_t expected, const timespec* deadline);

// The word may be freed as soon as the call starts: nobody is then found, or a wait on the
// memory's next use is woken, which looks again as every futex wait does.
void FutexWake(std::atomic<std::uint32_t>& word, int count);

}  // namespace Syncobjs::Detail
