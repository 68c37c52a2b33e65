/*
 * Runs the work in a forked child under RLIMIT_AS, so that neither the limit nor a crash touches
 * the test process. The child reports its ending as its exit code and an exception's text through
 * a pipe, which the parent reads to the end before it collects the status.
 */
#include "AddressLimit.hpp"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <new>

namespace QvTest {

namespace {

std::uint64_t AddressSpaceBytes()
{
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    statm >> pages;
    return pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

[[noreturn]] void EndChild(int pipe, TBoundedRun::TEnding ending, const std::string& message)
{
    if (!message.empty() && write(pipe, message.data(), message.size()) < 0) _exit(TBoundedRun::Crashed);
    _exit(ending);
}

}  // namespace

TBoundedRun RunWithAddressRoom(std::uint64_t extraBytes, const std::function<void()>& work)
{
    int ends[2];
    if (pipe(ends) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        const rlimit limit{AddressSpaceBytes() + extraBytes, AddressSpaceBytes() + extraBytes};
        setrlimit(RLIMIT_AS, &limit);
        try {
            work();
            EndChild(ends[1], TBoundedRun::Finished, "");
        } catch (const std::bad_alloc&) {
            EndChild(ends[1], TBoundedRun::OutOfMemory, "");
        } catch (const std::exception& error) {
            EndChild(ends[1], TBoundedRun::Raised, error.what());
        }
    }
    // While the parent held this write end open, the read loop would never see the end of the
    // pipe.
    close(ends[1]);
    TBoundedRun run;
    char chunk[512];
    for (ssize_t got; (got = read(ends[0], chunk, sizeof chunk)) > 0;) run.Message.append(chunk, got);
    close(ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal, or exiting with a code beyond the enum, keeps the default
    // ending, Crashed.
    if (WIFEXITED(status) && WEXITSTATUS(status) <= TBoundedRun::Crashed)
        run.Ending = static_cast<TBoundedRun::TEnding>(WEXITSTATUS(status));
    return run;
}

}  // namespace QvTest
