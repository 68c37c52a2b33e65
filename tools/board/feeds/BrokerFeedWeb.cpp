#include "NetworkFeeds.hpp"

namespace BoardFeeds {

// A page has no sockets to reach a broker with.
std::unique_ptr<TBrokerFeed> SubscribeBroker(const TBrokerOptions& options, TFeedOutbox)
{
    throw EFeedError("a web page has no MQTT client, so it cannot reach " + options.Place.Text());
}

}  // namespace BoardFeeds
