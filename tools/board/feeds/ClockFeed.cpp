/*
 * Sends the local time as text from a thread that wakes at whole seconds, and formats the time
 * once on request. Run keeps the mutex except while it waits on the condition variable, so the
 * destructor's stop flag is seen either before the wait or by waking it.
 */
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "Feeds.hpp"
#include "LocalTimeInternal.hpp"

namespace BoardFeeds {

namespace {

using TWallClock = std::chrono::system_clock;

// strftime gives 0 both for a text too long for its buffer and for an empty one: the buffer grows
// until the text leaves room to spare, up to a bound no sensible format reaches.
constexpr std::size_t MaxTimeTextBytes = std::size_t{1} << 20;

std::string FormatTime(const std::string& format, std::time_t time)
{
    // Without this an empty format would go through all the buffer sizes below for nothing.
    if (format.empty()) return {};
    const std::tm local = LocalTime(time);
    // The format "%p" starts with 68 bytes, then 272, and so on; where the locale has no such
    // text, the loop gives up after 278528 bytes and the result is empty.
    for (std::size_t size = 2 * format.size() + 64; size <= MaxTimeTextBytes; size *= 4) {
        std::vector<char> text(size);
        const std::size_t length = std::strftime(text.data(), size, format.c_str(), &local);
        if (length > 0 && length + 1 < size) return std::string(text.data(), length);
    }
    return {};
}

class TClockFeed final : public TFeed {
public:
    TClockFeed(const std::string& format, TFeedOutbox outbox) : format_(format), outbox_(std::move(outbox))
    {
        // Started in the body, when the other members that Run uses are already made.
        thread_ = std::thread([this] { Run(); });
    }

    ~TClockFeed() override
    {
        {
            const std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        stopping_.notify_all();
        thread_.join();
    }

private:
    void Run()
    {
        std::string shown;
        std::unique_lock lock(mutex_);
        for (auto second = std::chrono::floor<std::chrono::seconds>(TWallClock::now()); !stopped_;) {
            std::string text = FormatTime(format_, TWallClock::to_time_t(second));
            // With "%H:%M" this passes one text a minute, though the loop turns every second.
            if (text != shown) {
                shown = text;
                outbox_.Text(std::move(text));
            }
            second += std::chrono::seconds(1);
            stopping_.wait_until(lock, second, [this] { return stopped_; });
            // After a late wake-up the missed seconds are skipped: due at 6 and awake at 9.3, it
            // goes on with 9.
            second = std::max(second, std::chrono::floor<std::chrono::seconds>(TWallClock::now()));
        }
    }

    const std::string format_;
    const TFeedOutbox outbox_;
    std::mutex mutex_;
    std::condition_variable stopping_;
    bool stopped_ = false;
    std::thread thread_;
};

}  // namespace

std::unique_ptr<TFeed> FollowClock(const std::string& format, TFeedOutbox outbox)
{
    return std::make_unique<TClockFeed>(format, std::move(outbox));
}

std::string FormatLocalTime(const std::string& format)
{
    return FormatTime(format, TWallClock::to_time_t(TWallClock::now()));
}

}  // namespace BoardFeeds
