/*
 * Handles SIGINT, SIGTERM and SIGHUP from construction to destruction, which puts the earlier
 * actions back. These are saved in one array for the process, so a second object made meanwhile
 * would overwrite them with this handler.
 */
#include "EndingSignals.hpp"

#include <unistd.h>

#include <array>
#include <csignal>

#include <quorventa/Sysutils.hpp>

namespace QuorventaTool {

namespace {

constexpr std::array<int, 3> EndingSignals{SIGINT, SIGTERM, SIGHUP};
std::array<struct sigaction, EndingSignals.size()> savedHandlers{};

// Ends with _exit, which runs no destructors or atexit handlers; SIGINT, number 2, gives status
// 130.
extern "C" void OnEndingSignal(int signal)
{
    Sysutils::TFileAside::RemovePendingTemporaries();
    ::_exit(128 + signal);
}

}  // namespace

TTemporariesRemovedOnSignals::TTemporariesRemovedOnSignals()
{
    struct sigaction action {};
    action.sa_handler = OnEndingSignal;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < EndingSignals.size(); ++i) {
        ::sigaction(EndingSignals[i], nullptr, &savedHandlers[i]);
        // A signal ignored from the start (nohup, a shell's background job) stays ignored.
        if (savedHandlers[i].sa_handler != SIG_IGN) ::sigaction(EndingSignals[i], &action, nullptr);
    }
}

TTemporariesRemovedOnSignals::~TTemporariesRemovedOnSignals()
{
    for (std::size_t i = 0; i < EndingSignals.size(); ++i) ::sigaction(EndingSignals[i], &savedHandlers[i], nullptr);
}

}  // namespace QuorventaTool
