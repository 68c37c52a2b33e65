#pragma once
// Feeds from the network: a small HTTP API served to clients, and the messages of an MQTT topic.
// Both are safe by default: HTTP listens on loopback unless told otherwise, and needs a bearer
// token anywhere else; every text is at most MaxNetworkTextBytes of UTF-8.
//
// Threads: the feeds run on threads of their own and reach the board only through their inbox,
// on the UI thread. TBoardApi and the payload check touch nothing but what they are given.
// Failures: a feed that cannot start raises EFeedError naming the place or file; a broker that
// goes away is one problem line, and the feed reconnects.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Feeds.hpp"

namespace BoardFeeds {

// The longest text a request or a message may carry.
constexpr std::size_t MaxNetworkTextBytes = std::size_t{64} << 10;
// HTTP: connections served at once, the time a request has to arrive whole, and each client
// address's requests: RequestBurst at once, then RequestsPerSecond.
constexpr unsigned MaxHttpConnections = 16;
constexpr unsigned HttpRequestSeconds = 10;
constexpr double RequestsPerSecond = 20;
constexpr double RequestBurst = 40;
// MQTT: the longest wait between attempts to reach a broker that went away.
constexpr int MaxReconnectSeconds = 30;

// What a network client may do to a board; called on the UI thread only.
class TRemoteBoard {
public:
    virtual ~TRemoteBoard() = default;
    // The next text, or at once keeping the position; a text the board cannot show raises
    // Sysutils::EConvertError in the command line's words.
    virtual void TakeText(const std::string& utf8, bool now) = 0;
    virtual std::string ShownText() const = 0;
    // 0 to the tools' longest interval; another raises ERangeError.
    virtual void SetInterval(int milliseconds) = 0;
    virtual void SetRunning(bool running) = 0;
    // The board as a paint draws it now, as PNG bytes.
    virtual std::string Picture() = 0;
};

// A secret kept in a file: its first line, without the line break, at most 4 KiB. A file that
// cannot be read or holds an empty first line raises EFeedError naming the file, never the secret.
std::string ReadSecretFile(const std::string& fileName, const std::string& what);

// [ADDR:]PORT, ADDR a numeric IPv4 address or an IPv6 one in brackets; 127.0.0.1 when none.
struct THttpPlace {
    std::string Address = "127.0.0.1";
    bool IPv6 = false;
    std::uint16_t Port = 0;
    bool Loopback() const;
    std::string Text() const;
};
// A place that is none of these raises EFeedError naming the text.
THttpPlace ParseHttpPlace(const std::string& text);

struct THttpRequest {
    std::string Method;
    std::string Path;
    std::vector<std::pair<std::string, std::string>> Query;
    // Header names in lower case.
    std::map<std::string, std::string> Headers;
    std::string Body;

    const std::string* Header(const std::string& lowerName) const;
};

struct THttpAnswer {
    unsigned Status = 200;
    std::string ContentType = "text/plain; charset=utf-8";
    std::string Body;
    // Such as Allow for 405.
    std::vector<std::pair<std::string, std::string>> Headers;
};

// The API's answers: every refusal is one line of text, and the board goes on.
class TBoardApi {
public:
    // Runs work on the UI thread with the board; false when the board is gone.
    using TRunOnBoard = std::function<bool(const std::function<void(TRemoteBoard&)>& work)>;

    // An empty token lets every request in; else each needs "Authorization: Bearer TOKEN".
    TBoardApi(std::string token, TRunOnBoard runOnBoard);

    // What can be said from the head alone (401, 404, 405, 411, 413, 415), before a body is read.
    std::optional<THttpAnswer> Screen(const THttpRequest& head) const;
    THttpAnswer Answer(const THttpRequest& request) const;

private:
    THttpAnswer Act(const THttpRequest& request) const;
    THttpAnswer OnBoard(const std::function<THttpAnswer(TRemoteBoard&)>& work) const;

    const std::string token_;
    const TRunOnBoard runOnBoard_;
};

// Each client address's requests, as a bucket that refills at RequestsPerSecond up to RequestBurst.
class TRequestRate {
public:
    using TClock = std::chrono::steady_clock;
    // At most a few thousand addresses are kept: a full table forgets those with a full bucket.
    bool Admit(const std::string& client, TClock::time_point now);

private:
    struct TBucket {
        double Tokens = RequestBurst;
        TClock::time_point Filled;
    };
    static double Refilled(const TBucket& bucket, TClock::time_point now);

    std::map<std::string, TBucket> buckets_;
};

// Serves the API on place until freed. A place off loopback without a token, or one that
// cannot be listened on, raises EFeedError naming it. The board must outlive the feed.
std::unique_ptr<TFeed> ServeHttp(const THttpPlace& place, const std::string& token, TRemoteBoard& board,
                                 TFeedOutbox outbox);

// [mqtt://|mqtts://]HOST[:PORT]; 1883, or 8883 with TLS, when no port is given.
struct TBrokerPlace {
    std::string Host;
    int Port = 1883;
    bool Tls = false;
    std::string Text() const;
};
TBrokerPlace ParseBrokerPlace(const std::string& text);

struct TBrokerOptions {
    TBrokerPlace Place;
    std::string Topic;
    int Qos = 0;
    std::optional<std::string> User;
    std::optional<std::string> Password;
    // TLS: the certificates the broker's is checked against; the system's when none.
    std::optional<std::string> CaFile;
    // TOPIC/state holds online or offline (the last will), TOPIC/state/text the text shown.
    bool PublishState = false;
};

// What a message's payload says is wrong with it as a text, or nothing.
std::optional<std::string> PayloadProblem(std::string_view payload);

class TBrokerFeed : public TFeed {
public:
    // The text the board shows now, for TOPIC/state/text; nothing without PublishState.
    virtual void Shown(const std::string& utf8) = 0;
};

// Subscribes to the topic: each payload that is a text goes to the outbox, the retained one
// first; others are problems. A topic that is not one, a wildcard topic with PublishState and
// a certificate file that cannot be read raise EFeedError naming them.
std::unique_ptr<TBrokerFeed> SubscribeBroker(const TBrokerOptions& options, TFeedOutbox outbox);

}  // namespace BoardFeeds
