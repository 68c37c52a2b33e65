#pragma once
// Work run in a child process whose address space may grow by a bounded amount only, so that an
// allocation past the bound fails there as it would on a machine short of memory.
#include <cstdint>
#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace QvTest {

struct TBoundedRun {
    enum TEnding { Finished, OutOfMemory, Raised, Crashed };
    TEnding Ending = Crashed;
    // What the work raised.
    std::string Message;
};

// The work's ending, with room for extraBytes more than the process holds when it starts.
TBoundedRun RunWithAddressRoom(std::uint64_t extraBytes, const std::function<void()>& work);

}  // namespace QvTest

// Sanitizers reserve terabytes of address space for their shadow, so no such bound can hold there.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QV_SKIP_WITHOUT_ADDRESS_LIMIT() GTEST_SKIP() << "the sanitizer's shadow memory defeats RLIMIT_AS"
#else
#define QV_SKIP_WITHOUT_ADDRESS_LIMIT() static_cast<void>(0)
#endif
