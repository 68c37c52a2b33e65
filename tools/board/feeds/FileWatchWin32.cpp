/*
 * Notices changes of a file by comparing its time and size with the last ones seen, five times a
 * second. Wait does the polling on the caller's thread, and Stop ends it through a flag and a
 * condition variable that share one mutex.
 */
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>

#include <quorventa/Sysutils.hpp>

#include "Feeds.hpp"
#include "FileWatchInternal.hpp"

namespace BoardFeeds {

namespace {

constexpr auto PollInterval = std::chrono::milliseconds(200);

struct TFileStamp {
    std::filesystem::file_time_type Time;
    std::uintmax_t Size = 0;
    bool operator==(const TFileStamp&) const = default;
};

// Gives nothing for a missing file, and also for one that vanishes between the two queries.
std::optional<TFileStamp> StampOf(const std::filesystem::path& path)
{
    std::error_code error;
    const auto time = std::filesystem::last_write_time(path, error);
    if (error) return std::nullopt;
    const auto size = std::filesystem::file_size(path, error);
    if (error) return std::nullopt;
    return TFileStamp{time, size};
}

}  // namespace

struct TFileWatch::TState {
    std::filesystem::path Path;
    std::optional<TFileStamp> Seen;
    std::mutex Mutex;
    std::condition_variable Stopping;
    bool Stopped = false;
};

TFileWatch::TFileWatch(const std::string& fileName) : state_(std::make_unique<TState>())
{
    state_->Path = fileName;
    const std::filesystem::path folder = state_->Path.has_parent_path() ? state_->Path.parent_path() : ".";
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        throw EFeedError("cannot watch the folder " + Sysutils::Quoted(folder.string()) + ": it is no folder");
    // Taken before the first Wait, so a write that falls between making the watch and waiting on
    // it still counts as a change.
    state_->Seen = StampOf(state_->Path);
}

TFileWatch::~TFileWatch() = default;

bool TFileWatch::Wait()
{
    std::unique_lock lock(state_->Mutex);
    for (;;) {
        if (state_->Stopping.wait_for(lock, PollInterval, [this] { return state_->Stopped; })) return false;
        const std::optional<TFileStamp> now = StampOf(state_->Path);
        if (now == state_->Seen) continue;
        state_->Seen = now;
        // A deletion is remembered but not reported, so a file that comes back counts as changed
        // even with its old time and size.
        if (now) return true;
    }
}

void TFileWatch::Stop()
{
    {
        const std::lock_guard lock(state_->Mutex);
        state_->Stopped = true;
    }
    state_->Stopping.notify_all();
}

}  // namespace BoardFeeds
