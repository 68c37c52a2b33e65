#include "PageFeed.hpp"

#include <emscripten/emscripten.h>

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include <quorventa/Forms.hpp>

namespace BoardFeeds {

namespace {

// Where the page's calls go: the running feed's board and outboxes, none while no feed runs.
struct TPageLink {
    std::mutex Mutex;
    TRemoteBoard* Board = nullptr;
    std::optional<TFeedOutbox> Now;
    std::optional<TFeedOutbox> Next;
};

TPageLink& Link()
{
    static TPageLink link;
    return link;
}

void SendText(std::string utf8, bool now)
{
    TPageLink& link = Link();
    const std::lock_guard lock(link.Mutex);
    if (link.Board) (now ? *link.Now : *link.Next).Text(std::move(utf8));
}

// The request runs on the UI thread; what it refuses is a problem line of the page's.
void Ask(std::function<void(TRemoteBoard&)> request)
{
    TPageLink& link = Link();
    const std::lock_guard lock(link.Mutex);
    if (!link.Board) return;
    TRemoteBoard& board = *link.Board;
    const TFeedOutbox outbox = *link.Now;
    outbox.Call(std::make_shared<TFeedCall>([&board, outbox, request = std::move(request)] {
        try {
            request(board);
        } catch (const Sysutils::Exception& error) {
            outbox.Problem(error.Message());
        }
    }));
}

class TPageFeed final : public TFeed {
public:
    TPageFeed(TRemoteBoard& board, TFeedOutbox now, TFeedOutbox next)
    {
        TPageLink& link = Link();
        const std::lock_guard lock(link.Mutex);
        link.Board = &board;
        link.Now = std::move(now);
        link.Next = std::move(next);
    }
    ~TPageFeed() override
    {
        TPageLink& link = Link();
        const std::lock_guard lock(link.Mutex);
        link.Board = nullptr;
        link.Now.reset();
        link.Next.reset();
    }
    TPageFeed(const TPageFeed&) = delete;
    TPageFeed& operator=(const TPageFeed&) = delete;
};

}  // namespace

bool RunsInPage() { return true; }

std::unique_ptr<TFeed> ServePage(TRemoteBoard& board, TFeedOutbox now, TFeedOutbox next)
{
    return std::make_unique<TPageFeed>(board, std::move(now), std::move(next));
}

}  // namespace BoardFeeds

// What the page's script calls, on the page's thread (quorventa-board.js).
extern "C" {

EMSCRIPTEN_KEEPALIVE void qv_page_set_text(const char* utf8, int now) { BoardFeeds::SendText(utf8, now != 0); }
EMSCRIPTEN_KEEPALIVE void qv_page_set_running(int running)
{
    BoardFeeds::Ask([running](BoardFeeds::TRemoteBoard& board) { board.SetRunning(running != 0); });
}
EMSCRIPTEN_KEEPALIVE void qv_page_set_interval(int milliseconds)
{
    BoardFeeds::Ask([milliseconds](BoardFeeds::TRemoteBoard& board) { board.SetInterval(milliseconds); });
}
// The board's program ends as when its window is closed.
EMSCRIPTEN_KEEPALIVE void qv_page_quit() { Forms::Application->Terminate(); }
}
