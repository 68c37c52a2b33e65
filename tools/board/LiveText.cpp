/*
 * Brings texts from a clock, a stream, a file, HTTP, a broker or a page's script to the running
 * board. Each feed writes to its source's inbox, whose handlers lead to Take for texts and Report
 * for problems. Take and TakeText both end in Change, which checks a text, hands it to the board
 * and remembers it; PublishShown then tells the broker what the board shows. The board is borrowed
 * through TShownOn, so board_ is null before the first guard and between two.
 */
#include "LiveText.hpp"

#include <cstdio>
#include <iostream>
#include <sstream>

#include <quorventa/Sysutils.hpp>

#include "CommandRun.hpp"
#include "MessageText.hpp"
#include "OptionErrors.hpp"
#include "PageFeed.hpp"

namespace QuorventaTool {

// No board is attached while the feeds start, so a text that comes before the first TShownOn is
// checked and kept in latest_, and that guard shows it.
TLiveText::TLiveText(const TBoardOptions& options, const TBoardSettings& settings, const std::string& tool)
    : tool_(tool), eachLine_(options.Lines)
{
    StartFollowing(options, settings);
    StartListening(options);
    StartSubscribing(options);
    StartServingPage();
}

// sources_ is declared last and so destroyed first: the feeds and inboxes end while the members
// their handlers use still exist.
TLiveText::~TLiveText() = default;

TLiveText::TSource& TLiveText::AddSource(const std::string& option, TBoard::TTextChange change)
{
    // The handlers keep a reference to the source, so it lives on the heap, where growth of
    // sources_ does not move it. The feed is left for the caller to set, since it needs this inbox
    // to start.
    TSource& source = *sources_.emplace_back(std::make_unique<TSource>());
    source.Option = option;
    source.Change = change;
    source.Inbox = std::make_unique<BoardFeeds::TFeedInbox>(
        [this, &source](const std::string& utf8) { Take(source, utf8); },
        [this, &source](const std::string& line) { Report(source.Option, line); });
    return source;
}

void TLiveText::StartFollowing(const TBoardOptions& options, const TBoardSettings& settings)
{
    if (options.Clock) {
        TSource& source = AddSource("--clock", TBoard::TTextChange::Replace);
        source.Feed = BoardFeeds::FollowClock(settings.TextSource, source.Inbox->Outbox());
    } else if (options.Follow == "-") {
        TSource& source = AddSource("--follow", TBoard::TTextChange::Next);
        source.Feed = BoardFeeds::FollowLines(std::cin, "standard input", MaxMessageBytes, source.Inbox->Outbox());
    } else if (options.Follow) {
        TSource& source = AddSource("--follow", TBoard::TTextChange::Next);
        source.Feed = ForOption(source.Option, [&] {
            return BoardFeeds::FollowFile(*options.Follow, MaxMessageBytes, source.Inbox->Outbox());
        });
    }
}

// The token is read before anything listens, and a place off loopback is refused without one.
void TLiveText::StartListening(const TBoardOptions& options)
{
    if (!options.Listen) return;
    const BoardFeeds::THttpPlace place =
        ForOption("--listen", [&] { return BoardFeeds::ParseHttpPlace(*options.Listen); });
    const std::string token =
        options.TokenFile
            ? ForOption("--token", [&] { return BoardFeeds::ReadSecretFile(*options.TokenFile, "token file"); })
            : std::string();
    if (!place.Loopback() && token.empty())
        Refuse("--listen",
               place.Text() + " is off loopback: clients there need a bearer token, given with --token FILE");
    TSource& source = AddSource("--listen", TBoard::TTextChange::Next);
    source.Feed =
        ForOption(source.Option, [&] { return BoardFeeds::ServeHttp(place, token, *this, source.Inbox->Outbox()); });
}

// In a web page, the page's script: its texts are named for the calls that send them.
void TLiveText::StartServingPage()
{
    if (!BoardFeeds::RunsInPage()) return;
    TSource& now = AddSource("setText", TBoard::TTextChange::Replace);
    const TSource& next = AddSource("setNextText", TBoard::TTextChange::Next);
    // One feed serves both inboxes and belongs to the first source; the second source has an inbox
    // only.
    now.Feed = BoardFeeds::ServePage(*this, now.Inbox->Outbox(), next.Inbox->Outbox());
}

void TLiveText::StartSubscribing(const TBoardOptions& options)
{
    if (!options.Mqtt) return;
    BoardFeeds::TBrokerOptions broker;
    broker.Place = ForOption("--mqtt", [&] { return BoardFeeds::ParseBrokerPlace(*options.Mqtt); });
    broker.Topic = options.Topic.value_or("");
    broker.Qos = options.MqttQos.value_or(0);
    broker.User = options.MqttUser;
    if (options.MqttPasswordFile)
        broker.Password = ForOption("--mqtt-password-file", [&] {
            return BoardFeeds::ReadSecretFile(*options.MqttPasswordFile, "password file");
        });
    broker.CaFile = options.MqttCaFile;
    broker.PublishState = options.MqttState;
    TSource& source = AddSource("--mqtt", TBoard::TTextChange::Next);
    auto feed = ForOption(source.Option, [&] { return BoardFeeds::SubscribeBroker(broker, source.Inbox->Outbox()); });
    // The pointer is taken before the move; source.Feed then owns the feed, and broker_ stays
    // valid as long as sources_ holds it.
    broker_ = feed.get();
    source.Feed = std::move(feed);
}

void TLiveText::Take(const TSource& source, const std::string& utf8)
{
    // No caller waits for a feed's text, so an error ends here as a line on standard error and the
    // next text can still come.
    try {
        Change(utf8, source.Change, source.Option);
    } catch (...) {
        ReportCurrentError(tool_);
    }
}

// Checked whole before any line changes, so that a refused text leaves the board as it was.
void TLiveText::Change(const std::string& utf8, TBoard::TTextChange change, const std::string& option)
{
    ForOption(option, [&] {
        std::vector<System::AnsiString> lines;
        for (const std::string& line : BoardLines(utf8, eachLine_)) lines.push_back(System::Utf8ToAnsi(line));
        if (board_) board_->ChangeTexts(lines, change, option);
    });
    // Reached only by an accepted text, so a refused one is never replayed on the next board.
    latest_ = utf8;
    latestOption_ = option;
    if (board_) PublishShown();
}

void TLiveText::Report(const std::string& option, const std::string& line) const
{
    std::fprintf(stderr, "%s: %s: %s\n", tool_.c_str(), option.c_str(), Sysutils::PrintableText(line).c_str());
}

// A scrolled board shows a next text once its pass ends, so its wraps publish too.
void TLiveText::PublishShown()
{
    if (!broker_) return;
    std::string shown = ShownText();
    if (shown == published_) return;
    published_ = std::move(shown);
    broker_->Shown(published_);
}

TBoard& TLiveText::ShownBoard() const
{
    if (!board_) throw Sysutils::EInvalidOperation("the board is being made again for a new size");
    return *board_;
}

// The client's text reaches it in the platform's own words, without the option.
void TLiveText::TakeText(const std::string& utf8, bool now)
{
    // Converts only for the error: raised here, it lacks the "PUT /text: " that ForOption in
    // Change would put before it.
    for (const std::string& line : BoardLines(utf8, eachLine_)) System::Utf8ToAnsi(line);
    Change(utf8, now ? TBoard::TTextChange::Replace : TBoard::TTextChange::Next, "PUT /text");
}

std::string TLiveText::ShownText() const
{
    std::string text;
    for (const Ledscroller::TLedScroller* scroller : ShownBoard().Scrollers())
        text += (text.empty() ? "" : "\n") + System::AnsiToUtf8(scroller->GetText());
    return text;
}

void TLiveText::SetInterval(int milliseconds)
{
    if (milliseconds < 0 || milliseconds > MaxInterval)
        throw Sysutils::ERangeError("the interval " + std::to_string(milliseconds) + " ms is outside 0 to " +
                                    std::to_string(MaxInterval));
    for (Ledscroller::TLedScroller* scroller : ShownBoard().Scrollers()) scroller->ScrollTimer = milliseconds;
}

void TLiveText::SetRunning(bool running)
{
    for (Ledscroller::TLedScroller* scroller : ShownBoard().Scrollers()) scroller->SetActive(running);
}

std::string TLiveText::Picture()
{
    std::ostringstream png;
    ShownBoard().Picture().SaveToPngStream(png);
    return png.str();
}

TLiveText::TShownOn::TShownOn(TLiveText& live, TBoard& board) : live_(live)
{
    live_.board_ = &board;
    if (live_.broker_) board.Scroller().OnCycle = [&live](Ledscroller::TLedScroller&) { live.PublishShown(); };
    if (live_.latest_) {
        const std::string latest = *live_.latest_;
        // Goes through Take, so a text this board cannot show is reported instead of ending the
        // constructor. Take reads only the option and the change, so the source needs no inbox or
        // feed.
        live_.Take(TSource{live_.latestOption_, TBoard::TTextChange::Replace, nullptr, nullptr}, latest);
    }
    // Needed when no text has come yet and the board shows its first one; after a replay that
    // published, the comparison with published_ stops a repeat.
    live_.PublishShown();
}

TLiveText::TShownOn::~TShownOn()
{
    // The callback holds a reference to live, so it is removed before the board is let go; the
    // board must outlive this guard.
    live_.board_->Scroller().OnCycle = nullptr;
    live_.board_ = nullptr;
}

}  // namespace QuorventaTool
