/*
 * Waits and wakes through the raw futex system call, on words private to the process.
 */
#include "FutexInternal.hpp"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace Syncobjs::Detail {

bool FutexWait(std::atomic<std::uint32_t>& word, std::uint32_t expected, const timespec* deadline)
{
    // The BITSET wait takes an absolute CLOCK_MONOTONIC deadline, so waiting again needs no
    // recalculation; FUTEX_WAIT takes a duration.
    const long result =
        ::syscall(SYS_futex, &word, FUTEX_WAIT_BITSET_PRIVATE, expected, deadline, nullptr, FUTEX_BITSET_MATCH_ANY);
    return result == 0 || errno != ETIMEDOUT;
}

void FutexWake(std::atomic<std::uint32_t>& word, int count)
{
    ::syscall(SYS_futex, &word, FUTEX_WAKE_PRIVATE, count, nullptr, nullptr, 0);
}

}  // namespace Syncobjs::Detail
