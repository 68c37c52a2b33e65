#pragma once
// Internal to the feeds: the broken-down local time, thread-safe, one source per target.
#include <ctime>

namespace BoardFeeds {

std::tm LocalTime(std::time_t time);

}  // namespace BoardFeeds
