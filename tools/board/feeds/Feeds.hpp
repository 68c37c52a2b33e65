#pragma once
// Feeds: texts that reach a running board from outside it, a followed file, lines of a stream or
// the time of day. Each feed reads on a thread of its own and hands what it gets to a TFeedInbox,
// which passes it on on the UI thread through the queue's PostMessage; nothing here touches a
// control, so the inbox's handlers may set any property.
//
// Threads: a TFeedInbox is made, used and freed on the UI thread; its TFeedOutbox may be copied
// to and used from any thread, and does nothing once the inbox is gone.
// Failures: a feed that cannot start raises EFeedError naming what it follows; later
// failures reach the inbox as problems, one line each, and the feed goes on.
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <istream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <quorventa/Sysutils.hpp>
#include <quorventa/System.hpp>

namespace BoardFeeds {

// A feed that cannot start: what it follows cannot be watched.
class EFeedError : public Sysutils::EFOpenError {
public:
    using Sysutils::EFOpenError::EFOpenError;
};

struct TInboxCore;

// Work that a feed thread hands to the UI thread and waits for, such as a request that needs the
// board's answer. Made and waited for on the feed's thread; run or abandoned on the UI thread.
class TFeedCall {
public:
    explicit TFeedCall(std::function<void()> work) : work_(std::move(work)) {}
    // Until the work ran or was abandoned: true when it ran; the work's exception passes on.
    bool Wait();
    void Run();
    void Abandon();

private:
    void Finish(bool ran);

    std::function<void()> work_;
    std::mutex mutex_;
    std::condition_variable finished_;
    std::optional<bool> ran_;
    std::exception_ptr error_;
};

// A feed thread's end of an inbox.
class TFeedOutbox {
public:
    explicit TFeedOutbox(std::shared_ptr<TInboxCore> core) : core_(std::move(core)) {}
    // A text that comes before the UI thread took the one before takes its place: the latest wins.
    void Text(std::string utf8) const;
    // Problems are all handed over, in order.
    void Problem(std::string line) const;
    // Calls are run in order; once the inbox is gone they are abandoned.
    void Call(std::shared_ptr<TFeedCall> call) const;

private:
    std::shared_ptr<TInboxCore> core_;
};

class TFeedInbox final : public System::TObject {
public:
    using TTextHandler = std::function<void(const std::string& utf8)>;
    using TProblemHandler = std::function<void(const std::string& line)>;

    TFeedInbox(TTextHandler onText, TProblemHandler onProblem);
    ~TFeedInbox() override;

    TFeedOutbox Outbox() const { return TFeedOutbox(core_); }
    // Runs the handlers for what has come: the problems first, then the latest text, then the calls.
    void Dispatch(void* message) override;

private:
    std::shared_ptr<TInboxCore> core_;
    TTextHandler onText_;
    TProblemHandler onProblem_;
};

// A running feed; it stops when freed.
class TFeed {
public:
    virtual ~TFeed();
};

// The file's whole contents, read at the start if it exists and again each time it is written,
// made or replaced by rename; a missing file is waited for. Larger than maxBytes, it is refused
// as a problem. The file's folder must exist.
std::unique_ptr<TFeed> FollowFile(const std::string& fileName, std::size_t maxBytes, TFeedOutbox outbox);

// Each line of the input as a text, without its line break; a longer line than maxBytes is
// skipped as a problem. The input must outlive the feed, or end before the feed is freed: a
// thread blocked reading it is left to the process's end (std::cin is such an input).
std::unique_ptr<TFeed> FollowLines(std::istream& input, const std::string& inputName, std::size_t maxBytes,
                                   TFeedOutbox outbox);

// The time as format makes it with strftime, in local time: at the start, then at each new second
// whose text differs from the one before.
std::unique_ptr<TFeed> FollowClock(const std::string& format, TFeedOutbox outbox);

// The time now as format makes it (strftime, local time), for a board that takes it once.
std::string FormatLocalTime(const std::string& format);

}  // namespace BoardFeeds
