#pragma once
// Internal to the feeds: waiting for one file to change, one source per target (inotify on Linux,
// a poll of the file's time and size on Win32).
#include <memory>
#include <string>

namespace BoardFeeds {

// Watches the file by name in its folder, so that a file made later or put in place by rename
// counts as a change. Raises EFeedError naming the folder when it cannot be watched.
class TFileWatch {
public:
    explicit TFileWatch(const std::string& fileName);
    ~TFileWatch();
    TFileWatch(const TFileWatch&) = delete;
    TFileWatch& operator=(const TFileWatch&) = delete;

    // Blocks until the file may have changed (true) or Stop is called (false).
    bool Wait();
    // Thread-safe.
    void Stop();

private:
    struct TState;
    std::unique_ptr<TState> state_;
};

}  // namespace BoardFeeds
