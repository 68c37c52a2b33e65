#include <filesystem>
#include <thread>

#include <quorventa/Sysutils.hpp>

#include "Feeds.hpp"
#include "FileWatchInternal.hpp"

namespace BoardFeeds {

namespace {

class TFileFeed final : public TFeed {
public:
    TFileFeed(const std::string& fileName, std::size_t maxBytes, TFeedOutbox outbox)
        : fileName_(fileName), maxBytes_(maxBytes), outbox_(std::move(outbox)), watch_(fileName)
    {
        thread_ = std::thread([this] { Run(); });
    }

    ~TFileFeed() override
    {
        watch_.Stop();
        thread_.join();
    }

private:
    void Run()
    {
        do Read();
        while (watch_.Wait());
    }

    // A file that is missing is waited for; the same problem twice in a row is said once, so that
    // a file that keeps growing past the limit is one line.
    void Read()
    {
        std::error_code missing;
        if (!std::filesystem::exists(fileName_, missing)) return;
        try {
            outbox_.Text(Sysutils::ReadRegularFile(fileName_, maxBytes_, "the followed file"));
            lastProblem_.clear();
        } catch (const Sysutils::Exception& error) {
            if (error.Message() == lastProblem_) return;
            lastProblem_ = error.Message();
            outbox_.Problem(lastProblem_);
        }
    }

    const std::string fileName_;
    const std::size_t maxBytes_;
    const TFeedOutbox outbox_;
    std::string lastProblem_;
    TFileWatch watch_;
    std::thread thread_;
};

}  // namespace

std::unique_ptr<TFeed> FollowFile(const std::string& fileName, std::size_t maxBytes, TFeedOutbox outbox)
{
    return std::make_unique<TFileFeed>(fileName, maxBytes, std::move(outbox));
}

}  // namespace BoardFeeds
