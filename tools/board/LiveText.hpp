#pragma once
// A running board's text kept live, as --follow and --clock ask: the feed's texts reach the board
// on the UI thread. A text that cannot be shown is one line on standard error, and the board goes
// on with what it shows.
#include <memory>
#include <optional>
#include <string>

#include "Board.hpp"
#include "BoardOptions.hpp"
#include "BoardSettings.hpp"
#include "Feeds.hpp"

namespace QuorventaTool {

class TLiveText {
public:
    // Starts the feed the options ask for, if any, on the UI thread; tool names the lines on
    // standard error. A followed file whose folder cannot be watched raises EConvertError naming
    // --follow.
    TLiveText(const TBoardOptions& options, const TBoardSettings& settings, const std::string& tool);
    ~TLiveText();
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
    void Take(const std::string& utf8);
    void Show(const std::string& utf8, TBoard::TTextChange change);
    void Report(const std::string& line) const;

    const std::string tool_;
    std::string option_;
    bool eachLine_ = false;
    TBoard::TTextChange change_ = TBoard::TTextChange::Next;
    TBoard* board_ = nullptr;
    std::optional<std::string> latest_;
    // Before the feed, which it outlives.
    std::unique_ptr<BoardFeeds::TFeedInbox> inbox_;
    std::unique_ptr<BoardFeeds::TFeed> feed_;
};

}  // namespace QuorventaTool
