#include "FutexInternal.hpp"

#include <emscripten/threading.h>

#include <cerrno>
#include <cmath>

namespace Syncobjs::Detail {

namespace {

// emscripten waits for a time, not until a deadline.
double MillisecondsUntil(const timespec& deadline)
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(deadline.tv_sec - now.tv_sec) * 1e3 +
           static_cast<double>(deadline.tv_nsec - now.tv_nsec) / 1e6;
}

// emscripten's futex calls take the word's address as plain memory.
std::uint32_t* WordAddress(std::atomic<std::uint32_t>& word) { return reinterpret_cast<std::uint32_t*>(&word); }

}  // namespace

bool FutexWait(std::atomic<std::uint32_t>& word, std::uint32_t expected, const timespec* deadline)
{
    const double wait = deadline ? MillisecondsUntil(*deadline) : INFINITY;
    if (wait <= 0) return false;
    return emscripten_futex_wait(WordAddress(word), expected, wait) != -ETIMEDOUT;
}

void FutexWake(std::atomic<std::uint32_t>& word, int count) { emscripten_futex_wake(WordAddress(word), count); }

}  // namespace Syncobjs::Detail
