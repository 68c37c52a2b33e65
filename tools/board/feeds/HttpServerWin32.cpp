#include "NetworkFeeds.hpp"

namespace BoardFeeds {

// Debian builds the HTTP server library for Linux only.
std::unique_ptr<TFeed> ServeHttp(const THttpPlace& place, const std::string&, TRemoteBoard&, TFeedOutbox)
{
    throw EFeedError("this Windows build has no HTTP server, so it cannot listen on " + place.Text());
}

}  // namespace BoardFeeds
