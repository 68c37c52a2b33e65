#include "NetworkFeeds.hpp"

namespace BoardFeeds {

// Debian builds the MQTT client library for Linux only.
std::unique_ptr<TBrokerFeed> SubscribeBroker(const TBrokerOptions& options, TFeedOutbox)
{
    throw EFeedError("this Windows build has no MQTT client, so it cannot reach " + options.Place.Text());
}

}  // namespace BoardFeeds
