#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <quorventa/Sysutils.hpp>

#include "Feeds.hpp"
#include "FileWatchInternal.hpp"

namespace BoardFeeds {

namespace {

// A write that keeps the file open is taken once it pauses this long, or every this often while
// it goes on, so that an endless writer is still read.
constexpr int SettleMs = 50;
constexpr int MaxSettleRounds = 5;
// A completed write or a replacement is taken at once.
constexpr std::uint32_t CompletedEvents = IN_CLOSE_WRITE | IN_MOVED_TO;
constexpr std::uint32_t Watched = CompletedEvents | IN_CREATE | IN_MODIFY;

enum class TSeen { Nothing, Written, Completed };

}  // namespace

struct TFileWatch::TState {
    int Notify = -1;
    int StopEvent = -1;
    std::string Name;

    ~TState()
    {
        if (Notify >= 0) ::close(Notify);
        if (StopEvent >= 0) ::close(StopEvent);
    }

    // What the queued events say of the file; Nothing when none is queued.
    TSeen Drain() const
    {
        alignas(inotify_event) char buffer[16 * 1024];
        TSeen seen = TSeen::Nothing;
        for (;;) {
            const ssize_t got = ::read(Notify, buffer, sizeof buffer);
            if (got <= 0) return seen;
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                if (event->len == 0 || Name != event->name) continue;
                if (event->mask & CompletedEvents)
                    seen = TSeen::Completed;
                else if (seen == TSeen::Nothing)
                    seen = TSeen::Written;
            }
        }
    }

    // False when stopped; else the events that came within timeoutMs (-1: no limit).
    bool Next(int timeoutMs, TSeen& seen) const
    {
        pollfd fds[2] = {{Notify, POLLIN, 0}, {StopEvent, POLLIN, 0}};
        while (::poll(fds, 2, timeoutMs) < 0)
            if (errno != EINTR) return false;
        if (fds[1].revents) return false;
        seen = Drain();
        return true;
    }
};

TFileWatch::TFileWatch(const std::string& fileName) : state_(std::make_unique<TState>())
{
    const std::filesystem::path path(fileName);
    const std::string folder = path.has_parent_path() ? path.parent_path().string() : ".";
    state_->Name = path.filename().string();
    state_->Notify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    state_->StopEvent = ::eventfd(0, EFD_CLOEXEC);
    if (state_->Notify < 0 || state_->StopEvent < 0 || ::inotify_add_watch(state_->Notify, folder.c_str(), Watched) < 0)
        throw EFeedError("cannot watch the folder " + Sysutils::Quoted(folder) + ": " + std::strerror(errno));
}

TFileWatch::~TFileWatch() = default;

bool TFileWatch::Wait()
{
    TSeen seen = TSeen::Nothing;
    while (seen == TSeen::Nothing)
        if (!state_->Next(-1, seen)) return false;
    for (int round = 0; seen == TSeen::Written && round < MaxSettleRounds; ++round) {
        TSeen more = TSeen::Nothing;
        if (!state_->Next(SettleMs, more)) return false;
        if (more == TSeen::Nothing) break;
        seen = more;
    }
    return true;
}

void TFileWatch::Stop()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(state_->StopEvent, &one, sizeof one);
}

}  // namespace BoardFeeds
