#include "LiveText.hpp"

#include <cstdio>
#include <iostream>
#include <vector>

#include <quorventa/Sysutils.hpp>

#include "CommandRun.hpp"
#include "MessageText.hpp"
#include "OptionErrors.hpp"

namespace QuorventaTool {

TLiveText::TLiveText(const TBoardOptions& options, const TBoardSettings& settings, const std::string& tool)
    : tool_(tool), eachLine_(options.Lines)
{
    if (!options.Follow && !options.Clock) return;
    inbox_ = std::make_unique<BoardFeeds::TFeedInbox>([this](const std::string& utf8) { Take(utf8); },
                                                      [this](const std::string& line) { Report(line); });
    if (options.Clock) {
        option_ = "--clock";
        change_ = TBoard::TTextChange::Replace;
        feed_ = BoardFeeds::FollowClock(settings.TextSource, inbox_->Outbox());
    } else if (*options.Follow == "-") {
        option_ = "--follow";
        feed_ = BoardFeeds::FollowLines(std::cin, "standard input", MaxMessageBytes, inbox_->Outbox());
    } else {
        option_ = "--follow";
        feed_ = ForOption(option_,
                          [&] { return BoardFeeds::FollowFile(*options.Follow, MaxMessageBytes, inbox_->Outbox()); });
    }
}

TLiveText::~TLiveText() = default;

void TLiveText::Take(const std::string& utf8)
{
    latest_ = utf8;
    if (board_) Show(utf8, change_);
}

// Checked whole before any line changes, so that a refused text leaves the board as it was.
void TLiveText::Show(const std::string& utf8, TBoard::TTextChange change)
{
    try {
        ForOption(option_, [&] {
            std::vector<System::AnsiString> lines;
            for (const std::string& line : BoardLines(utf8, eachLine_)) lines.push_back(System::Utf8ToAnsi(line));
            board_->ChangeTexts(lines, change, option_);
        });
    } catch (...) {
        ReportCurrentError(tool_);
    }
}

void TLiveText::Report(const std::string& line) const
{
    std::fprintf(stderr, "%s: %s: %s\n", tool_.c_str(), option_.c_str(), Sysutils::PrintableText(line).c_str());
}

TLiveText::TShownOn::TShownOn(TLiveText& live, TBoard& board) : live_(live)
{
    live_.board_ = &board;
    if (live_.latest_) live_.Show(*live_.latest_, TBoard::TTextChange::Replace);
}

TLiveText::TShownOn::~TShownOn() { live_.board_ = nullptr; }

}  // namespace QuorventaTool
