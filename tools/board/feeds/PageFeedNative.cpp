/*
 * Outside a web page, ServePage gives a null pointer, not a feed.
 */
#include "PageFeed.hpp"

namespace BoardFeeds {

bool RunsInPage() { return false; }

std::unique_ptr<TFeed> ServePage(TRemoteBoard&, TFeedOutbox, TFeedOutbox) { return nullptr; }

}  // namespace BoardFeeds
