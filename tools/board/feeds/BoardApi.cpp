/*
 * Decides the answer to each HTTP request and carries out what it asks of the board. Screen judges
 * the head alone (token, path, method, body headers), so a refusal need not wait for the body.
 * Answer screens again, checks the body's real size and passes on to Act, which reaches the board
 * only through OnBoard, where exceptions become statuses. TRequestRate stands apart: it keeps a
 * bucket of request tokens for each client, and its caller asks it whether to admit a request.
 */
#include <algorithm>
#include <charconv>

#include <quorventa/System.hpp>

#include "NetworkFeeds.hpp"

namespace BoardFeeds {

namespace {

constexpr std::size_t MaxRateClients = 4096;

// The limits are written out here, not built from MaxNetworkTextBytes, RequestBurst and the other
// constants, so a change to one must be made in both places.
constexpr const char* Description =
    "ledboard's HTTP API. Texts are UTF-8, at most 64 KiB, each character with a form in the board's code page.\n"
    "\n"
    "PUT  /text         the body is the next text: at the end of the pass, at once on a still board\n"
    "PUT  /text?now=1   the body replaces the text at once, keeping the position\n"
    "GET  /text         the text shown\n"
    "PUT  /interval     the body is the milliseconds per scroll step, 0 to 60000\n"
    "POST /pause        stops the scrolling\n"
    "POST /resume       starts it again\n"
    "GET  /board.png    the board as it is now\n"
    "GET  /             this page\n"
    "\n"
    "PUT bodies need Content-Length and, if given, Content-Type text/plain. Each client address may\n"
    "send 40 requests at once, then 20 a second (429 beyond); a request must arrive whole within\n"
    "10 s, and 16 connections are served at once. Off loopback every request needs\n"
    "Authorization: Bearer TOKEN.\n";

// Methods is both the Allow header's value and the list that Allows parses, so its names must be
// parted by exactly a comma and one space.
struct TRoute {
    const char* Path;
    const char* Methods;
};

// A path added here needs its own branch in Act, whose last part takes whatever is left to be
// /text.
constexpr TRoute Routes[] = {{"/", "GET, HEAD"}, {"/text", "GET, HEAD, PUT"}, {"/interval", "PUT"},
                             {"/pause", "POST"}, {"/resume", "POST"},         {"/board.png", "GET, HEAD"}};

THttpAnswer Refusal(unsigned status, const std::string& line)
{
    THttpAnswer answer;
    answer.Status = status;
    answer.Body = line + "\n";
    return answer;
}

THttpAnswer Done() { return THttpAnswer{204, "", "", {}}; }

bool Allows(const TRoute& route, const std::string& method)
{
    std::string_view methods(route.Methods);
    for (std::size_t start = 0; start < methods.size();) {
        // In "GET, HEAD, PUT" the names start at 0, 5 and 11: each step passes the comma and the
        // space. The last name has no comma, so min ends it at the string's size, 14. Whole names
        // are compared, so "HE" does not match.
        const std::size_t end = std::min(methods.find(',', start), methods.size());
        if (methods.substr(start, end - start) == method) return true;
        start = end + 2;
    }
    return false;
}

// Whatever the difference, every byte given is looked at, so the time says nothing of the token.
bool SameSecret(std::string_view given, std::string_view secret)
{
    // The length must count by itself: with the secret "abc", a given "abcabc" wraps round it and
    // differs in no byte. The secret must not be empty, or the remainder below would divide by
    // zero; Authorized returns before that for an empty token.
    unsigned difference = given.size() != secret.size() ? 1 : 0;
    for (std::size_t i = 0; i < given.size(); ++i)
        difference |= static_cast<unsigned char>(given[i]) ^ static_cast<unsigned char>(secret[i % secret.size()]);
    return difference == 0;
}

bool Authorized(const THttpRequest& head, const std::string& token)
{
    // An empty token means that no request needs one; TLiveText allows that only on loopback.
    if (token.empty()) return true;
    const std::string* const given = head.Header("authorization");
    constexpr std::string_view Scheme = "bearer ";
    if (!given || given->size() < Scheme.size() || !Sysutils::SameText(given->substr(0, Scheme.size()), Scheme))
        return false;
    return SameSecret(std::string_view(*given).substr(Scheme.size()), token);
}

std::string Trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") + 1 - first));
}

bool IsPlainText(const std::string& contentType)
{
    const std::size_t semicolon = contentType.find(';');
    if (!Sysutils::SameText(Trimmed(contentType.substr(0, semicolon)), "text/plain")) return false;
    if (semicolon == std::string::npos) return true;
    // All that follows the first semicolon is taken as one parameter, so a second parameter after
    // the charset is refused. US-ASCII passes because it is a subset of UTF-8.
    const std::string parameter = Sysutils::LowerCase(Trimmed(contentType.substr(semicolon + 1)));
    return parameter.empty() || parameter == "charset=utf-8" || parameter == "charset=\"utf-8\"" ||
           parameter == "charset=us-ascii";
}

std::optional<THttpAnswer> BodyProblem(const THttpRequest& head)
{
    if (head.Header("transfer-encoding")) return Refusal(411, "a body needs Content-Length, not Transfer-Encoding");
    const std::string* const length = head.Header("content-length");
    if (!length) return Refusal(411, "a body needs Content-Length");
    std::uint64_t bytes = 0;
    // from_chars takes no sign or space and reports overflow instead of wrapping, and the test of
    // end catches trailing characters: "12x", "+5", an empty value and a number beyond 64 bits all
    // get 400.
    const auto [end, error] = std::from_chars(length->data(), length->data() + length->size(), bytes);
    if (error != std::errc() || end != length->data() + length->size())
        return Refusal(400, "Content-Length is not a number of bytes");
    if (bytes > MaxNetworkTextBytes)
        return Refusal(413, "a body of " + *length + " bytes is over the " + std::to_string(MaxNetworkTextBytes >> 10) +
                                " KiB a text may have");
    const std::string* const type = head.Header("content-type");
    if (type && !IsPlainText(*type)) return Refusal(415, "the body must be text/plain in UTF-8, not " + *type);
    return std::nullopt;
}

// The one query argument the API takes: now=1 or now=0 on PUT /text.
std::optional<bool> Now(const THttpRequest& request, std::optional<THttpAnswer>& problem)
{
    // An empty result comes with problem filled in, which Act relies on when it returns *problem.
    bool now = false;
    for (const auto& [name, value] : request.Query) {
        if (request.Path != "/text" || name != "now" || (value != "0" && value != "1")) {
            problem = Refusal(400, "the query argument " + Sysutils::Quoted(name) + " is not one of the API's");
            return std::nullopt;
        }
        now = value == "1";
    }
    return now;
}

}  // namespace

const std::string* THttpRequest::Header(const std::string& lowerName) const
{
    const auto found = Headers.find(lowerName);
    return found == Headers.end() ? nullptr : &found->second;
}

TBoardApi::TBoardApi(std::string token, TRunOnBoard runOnBoard)
    : token_(std::move(token)), runOnBoard_(std::move(runOnBoard))
{
}

std::optional<THttpAnswer> TBoardApi::Screen(const THttpRequest& head) const
{
    // The token comes first, so a client without it gets 401 for any path and cannot learn which
    // ones exist.
    if (!Authorized(head, token_)) {
        THttpAnswer answer = Refusal(401, "this board needs Authorization: Bearer and its token");
        answer.Headers.emplace_back("WWW-Authenticate", "Bearer");
        return answer;
    }
    const auto route =
        std::find_if(std::begin(Routes), std::end(Routes), [&](const TRoute& each) { return head.Path == each.Path; });
    if (route == std::end(Routes)) return Refusal(404, Sysutils::Quoted(head.Path) + " is not in the API; see /");
    if (!Allows(*route, head.Method)) {
        THttpAnswer answer = Refusal(405, head.Method + " is not for " + head.Path + "; " + route->Methods + " are");
        answer.Headers.emplace_back("Allow", route->Methods);
        return answer;
    }
    if (head.Method == "PUT") return BodyProblem(head);
    return std::nullopt;
}

THttpAnswer TBoardApi::Answer(const THttpRequest& request) const
{
    if (std::optional<THttpAnswer> early = Screen(request)) return *early;
    // Content-Length is only what the client declared, so the body that came is measured too.
    if (request.Body.size() > MaxNetworkTextBytes)
        return Refusal(413,
                       "the body is over the " + std::to_string(MaxNetworkTextBytes >> 10) + " KiB a text may have");
    return Act(request);
}

THttpAnswer TBoardApi::Act(const THttpRequest& request) const
{
    std::optional<THttpAnswer> problem;
    const std::optional<bool> now = Now(request, problem);
    if (!now) return *problem;
    const std::string& path = request.Path;
    if (path == "/") return THttpAnswer{200, "text/plain; charset=utf-8", Description, {}};
    if (path == "/pause" || path == "/resume")
        return OnBoard([&](TRemoteBoard& board) {
            board.SetRunning(path == "/resume");
            return Done();
        });
    if (path == "/board.png")
        return OnBoard([](TRemoteBoard& board) { return THttpAnswer{200, "image/png", board.Picture(), {}}; });
    if (path == "/interval") {
        const std::string text = Trimmed(request.Body);
        int milliseconds = 0;
        // A minus sign parses, so "-5" reaches the board, and TLiveText::SetInterval refuses it as
        // out of range, which gives 422. "5ms" and "+5" are not numbers here and get 400.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), milliseconds);
        if (text.empty() || error != std::errc() || end != text.data() + text.size())
            return Refusal(
                400, "the interval " + Sysutils::Quoted(text.substr(0, 32)) + " is not a whole number of milliseconds");
        return OnBoard([&](TRemoteBoard& board) {
            board.SetInterval(milliseconds);
            return Done();
        });
    }
    if (request.Method != "PUT")
        return OnBoard([](TRemoteBoard& board) {
            return THttpAnswer{200, "text/plain; charset=utf-8", board.ShownText(), {}};
        });
    // Malformed bytes are refused before the board is involved; a text that it cannot show raises
    // an error in TakeText instead, which OnBoard turns into a status.
    if (!System::IsUtf8(request.Body)) return Refusal(400, "the body is not UTF-8");
    return OnBoard([&](TRemoteBoard& board) {
        board.TakeText(request.Body, *now);
        return Done();
    });
}

THttpAnswer TBoardApi::OnBoard(const std::function<THttpAnswer(TRemoteBoard&)>& work) const
{
    // This answer stands if runOnBoard_ returns without running the work. The work refers to
    // locals here and in Act, so runOnBoard_ must be done with it when it returns.
    THttpAnswer answer = Refusal(503, "the board is going away");
    try {
        runOnBoard_([&](TRemoteBoard& board) { answer = work(board); });
    } catch (const Sysutils::Exception& error) {
        // A value the board refuses is the client's to correct, hence 422; other platform errors
        // give 500.
        const bool refusedValue =
            dynamic_cast<const Sysutils::EConvertError*>(&error) || dynamic_cast<const Sysutils::ERangeError*>(&error);
        return Refusal(refusedValue ? 422 : 500, Sysutils::PrintableText(error.Message()));
    }
    return answer;
}

double TRequestRate::Refilled(const TBucket& bucket, TClock::time_point now)
{
    // With a burst of 40 and 20 requests a second, an empty bucket holds 10 after half a second
    // and is full after 2 seconds; the cap keeps a long idle time from saving up more.
    const double seconds = std::chrono::duration<double>(now - bucket.Filled).count();
    return std::min(RequestBurst, bucket.Tokens + seconds * RequestsPerSecond);
}

// A full bucket is as good as none, so those go first when the table is full.
bool TRequestRate::Admit(const std::string& client, TClock::time_point now)
{
    // Buckets still refilling stay, since dropping one would give its client a fresh burst.
    if (buckets_.size() >= MaxRateClients)
        std::erase_if(buckets_, [&](const auto& entry) { return Refilled(entry.second, now) >= RequestBurst; });
    TBucket& bucket = buckets_.try_emplace(client, TBucket{RequestBurst, now}).first->second;
    bucket.Tokens = Refilled(bucket, now);
    // Set together with Tokens even when the request is refused, so that no stretch of time is
    // counted twice. A refusal costs no token, and the fraction gained so far is kept.
    bucket.Filled = now;
    if (bucket.Tokens < 1) return false;
    bucket.Tokens -= 1;
    return true;
}

}  // namespace BoardFeeds
