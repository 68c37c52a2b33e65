/*
 * Reads a stream line by line on a thread of its own and sends each line to the outbox as a text.
 * The thread and the feed share ownership of the reader, since the feed may be freed while the
 * thread is still blocked in a read.
 */
#include <atomic>
#include <limits>
#include <thread>
#include <vector>

#include "Feeds.hpp"

namespace BoardFeeds {

namespace {

// The thread's state is shared, so that a thread left blocked on its input at the process's end
// reads nothing freed.
struct TLineReader {
    TLineReader(std::istream& input, std::string inputName, std::size_t maxBytes, TFeedOutbox outbox)
        : Input(input), InputName(std::move(inputName)), MaxBytes(maxBytes), Outbox(std::move(outbox))
    {
    }

    // Held by reference, so the stream must outlive the thread, not just the feed.
    std::istream& Input;
    std::string InputName;
    std::size_t MaxBytes;
    TFeedOutbox Outbox;
    std::atomic<bool> Ended{false};

    void Run()
    {
        // One byte more than the limit, for the terminating null that getline writes.
        std::vector<char> line(MaxBytes + 1);
        while (Input.getline(line.data(), static_cast<std::streamsize>(line.size())) || Input.gcount() > 0) {
            // getline fails without reaching the end when the buffer fills before a line break.
            // The state must be cleared first, as ignore does nothing on a failed stream.
            if (Input.fail() && !Input.eof()) {
                Outbox.Problem(InputName + ": a line longer than " + std::to_string(MaxBytes) + " bytes is skipped");
                Input.clear();
                Input.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
                continue;
            }
            // The count holds the line break, unless the input ended first.
            const std::size_t length = static_cast<std::size_t>(Input.gcount()) - (Input.eof() ? 0 : 1);
            std::string text(line.data(), length);
            if (!text.empty() && text.back() == '\r') text.pop_back();
            Outbox.Text(std::move(text));
        }
        Ended = true;
    }
};

class TLineFeed final : public TFeed {
public:
    explicit TLineFeed(std::shared_ptr<TLineReader> reader) : reader_(std::move(reader))
    {
        thread_ = std::thread([reader = reader_] { reader->Run(); });
    }

    ~TLineFeed() override
    {
        // A blocked read cannot be interrupted, so joining before the end of the input could hang.
        if (reader_->Ended)
            thread_.join();
        else
            thread_.detach();
    }

private:
    std::shared_ptr<TLineReader> reader_;
    std::thread thread_;
};

}  // namespace

std::unique_ptr<TFeed> FollowLines(std::istream& input, const std::string& inputName, std::size_t maxBytes,
                                   TFeedOutbox outbox)
{
    return std::make_unique<TLineFeed>(std::make_shared<TLineReader>(input, inputName, maxBytes, std::move(outbox)));
}

}  // namespace BoardFeeds
