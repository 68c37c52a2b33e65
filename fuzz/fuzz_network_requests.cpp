// What a board reads from the network, up to the control: an MQTT payload, or an HTTP request
// (method, path, query, headers and body, one a line, then the body) answered by the API on a
// real TLedScroller. Every answer has a status of the API's with one line of text; a text the API
// took is the control's text; a payload the check lets through is refused only as a text
// without an 8-bit form.
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include <quorventa/ledScroller.h>

#include "FuzzHarness.hpp"
#include "NetworkFeeds.hpp"

namespace {

constexpr const char* Token = "t0ken";

class TFuzzedBoard final : public BoardFeeds::TRemoteBoard {
public:
    void TakeText(const std::string& utf8, bool now) override
    {
        const System::AnsiString text = System::Utf8ToAnsi(utf8);
        if (now)
            scroller_.ReplaceText(text);
        else
            scroller_.SetText(text);
    }
    std::string ShownText() const override { return System::AnsiToUtf8(scroller_.GetText()); }
    void SetInterval(int milliseconds) override
    {
        if (milliseconds < 0 || milliseconds > 60000) throw Sysutils::ERangeError("interval out of range");
        scroller_.ScrollTimer = milliseconds;
    }
    // The scroll thread is left alone: its timing is not what is read from the network.
    void SetRunning(bool) override {}
    std::string Picture() override { return "png"; }

private:
    Ledscroller::TLedScroller scroller_{nullptr};
};

std::string_view NextLine(std::string_view& rest)
{
    const std::size_t end = std::min(rest.find('\n'), rest.size());
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(std::min(rest.size(), end + 1));
    return line;
}

BoardFeeds::THttpRequest RequestOf(std::string_view rest)
{
    BoardFeeds::THttpRequest request;
    request.Method = NextLine(rest);
    request.Path = NextLine(rest);
    for (std::string_view query = NextLine(rest); !query.empty();) {
        const std::size_t end = std::min(query.find('&'), query.size());
        const std::string_view pair = query.substr(0, end);
        const std::size_t equals = std::min(pair.find('='), pair.size());
        request.Query.emplace_back(pair.substr(0, equals), pair.substr(std::min(pair.size(), equals + 1)));
        query.remove_prefix(std::min(query.size(), end + 1));
    }
    for (std::string_view header = NextLine(rest); !header.empty(); header = NextLine(rest)) {
        const std::size_t colon = std::min(header.find(':'), header.size());
        request.Headers[Sysutils::LowerCase(header.substr(0, colon))] =
            std::string(header.substr(std::min(header.size(), colon + 1)));
    }
    request.Body = rest;
    return request;
}

void Payload(std::string_view payload)
{
    if (BoardFeeds::PayloadProblem(payload)) return;
    if (QvFuzz::Refuses<Sysutils::EConvertError>([&] { System::Utf8ToAnsi(payload); })) return;
}

void Request(std::string_view bytes)
{
    TFuzzedBoard board;
    const BoardFeeds::TBoardApi api(Token, [&](const std::function<void(BoardFeeds::TRemoteBoard&)>& work) {
        work(board);
        return true;
    });
    const BoardFeeds::THttpRequest request = RequestOf(bytes);
    const BoardFeeds::THttpAnswer answer = api.Answer(request);
    static const std::set<unsigned> Statuses{200, 204, 400, 401, 404, 405, 411, 413, 415, 422};
    QvFuzz::Require(Statuses.contains(answer.Status), "status " + std::to_string(answer.Status));
    if (answer.Status >= 400)
        QvFuzz::Require(!answer.Body.empty() && answer.Body.find('\n') == answer.Body.size() - 1,
                        "a refusal of more or less than one line: " + answer.Body);
    if (answer.Status == 204 && request.Method == "PUT" && request.Path == "/text")
        QvFuzz::Require(board.ShownText() == System::AnsiToUtf8(System::Utf8ToAnsi(request.Body)),
                        "the text taken is not the control's");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QvFuzz::StartUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0)
        Payload(bytes);
    else
        Request(bytes);
    return 0;
}
