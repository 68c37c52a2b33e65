#pragma once
// A running board's text kept live, as --follow, --clock, --listen and --mqtt ask, and in a web
// page as its script asks: each feed's texts reach the board on the UI thread. A text that cannot be shown is one line
// on standard error (an HTTP client gets it as its answer), and the board goes on with what it shows.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Board.hpp"
#include "BoardOptions.hpp"
#include "BoardSettings.hpp"
#include "Feeds.hpp"
#include "NetworkFeeds.hpp"

namespace QuorventaTool {

class TLiveText final : private BoardFeeds::TRemoteBoard {
public:
    // Starts the feeds the options ask for, if any, on the UI thread; tool names the lines on
    // standard error. A feed that cannot start raises EConvertError naming its option.
    TLiveText(const TBoardOptions& options, const TBoardSettings& settings, const std::string& tool);
    ~TLiveText() override;
    TLiveText(const TLiveText&) = delete;
    TLiveText& operator=(const TLiveText&) = delete;

    // The texts go to this board while the guard lives; a board shown after a text came (the
    // terminal's new size) takes the latest at once.
    class TShownOn {
    public:
        TShownOn(TLiveText& live, TBoard& board);
        ~TShownOn();
        TShownOn(const TShownOn&) = delete;
        TShownOn& operator=(const TShownOn&) = delete;

    private:
        TLiveText& live_;
    };

private:
    // One feed and the inbox it writes to, which outlives it.
    struct TSource {
        std::string Option;
        TBoard::TTextChange Change = TBoard::TTextChange::Next;
        std::unique_ptr<BoardFeeds::TFeedInbox> Inbox;
        std::unique_ptr<BoardFeeds::TFeed> Feed;
    };

    TSource& AddSource(const std::string& option, TBoard::TTextChange change);
    void StartFollowing(const TBoardOptions& options, const TBoardSettings& settings);
    void StartListening(const TBoardOptions& options);
    void StartSubscribing(const TBoardOptions& options);
    void StartServingPage();
    void Take(const TSource& source, const std::string& utf8);
    void Change(const std::string& utf8, TBoard::TTextChange change, const std::string& option);
    void Report(const std::string& option, const std::string& line) const;
    void PublishShown();
    TBoard& ShownBoard() const;

    void TakeText(const std::string& utf8, bool now) override;
    std::string ShownText() const override;
    void SetInterval(int milliseconds) override;
    void SetRunning(bool running) override;
    std::string Picture() override;

    const std::string tool_;
    bool eachLine_ = false;
    TBoard* board_ = nullptr;
    std::optional<std::string> latest_;
    std::string latestOption_;
    BoardFeeds::TBrokerFeed* broker_ = nullptr;
    std::string published_;
    std::vector<std::unique_ptr<TSource>> sources_;
};

}  // namespace QuorventaTool
