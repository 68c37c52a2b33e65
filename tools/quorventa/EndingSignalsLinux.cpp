#include "EndingSignals.hpp"

#include <unistd.h>

#include <array>
#include <csignal>

#include <quorventa/Sysutils.hpp>

namespace QuorventaTool {

namespace {

constexpr std::array<int, 3> EndingSignals{SIGINT, SIGTERM, SIGHUP};
std::array<struct sigaction, EndingSignals.size()> savedHandlers{};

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
    for (std::size_t i = 0; i < EndingSignals.size(); ++i) ::sigaction(EndingSignals[i], &action, &savedHandlers[i]);
}

TTemporariesRemovedOnSignals::~TTemporariesRemovedOnSignals()
{
    for (std::size_t i = 0; i < EndingSignals.size(); ++i) ::sigaction(EndingSignals[i], &savedHandlers[i], nullptr);
}

}  // namespace QuorventaTool
