#include "NetworkFeeds.hpp"

namespace BoardFeeds {

// A page cannot listen: its script sets the board's text (PageFeed.hpp).
std::unique_ptr<TFeed> ServeHttp(const THttpPlace& place, const std::string&, TRemoteBoard&, TFeedOutbox)
{
    throw EFeedError("a web page cannot listen on " + place.Text() + ": the page's script sets its text");
}

}  // namespace BoardFeeds
