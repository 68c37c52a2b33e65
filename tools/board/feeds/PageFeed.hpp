#pragma once
// The feed of a board in a web page: what the page's script asks of the board (setText,
// setNextText, pause, resume, a new interval, the end) reaches it on the UI thread, as the network
// clients' requests do. Outside a page there is none.
#include <memory>

#include "Feeds.hpp"
#include "NetworkFeeds.hpp"

namespace BoardFeeds {

// True where the program runs in a web page.
bool RunsInPage();

// Serves the page's requests while it lives: texts for now go to now, texts for the end of the
// pass to next, the rest to the board through now.
std::unique_ptr<TFeed> ServePage(TRemoteBoard& board, TFeedOutbox now, TFeedOutbox next);

}  // namespace BoardFeeds
