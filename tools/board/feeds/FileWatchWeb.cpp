#include "FileWatchInternal.hpp"

#include "Feeds.hpp"

namespace BoardFeeds {

// A web page has no files that change under it.
struct TFileWatch::TState {};

TFileWatch::TFileWatch(const std::string& fileName)
{
    throw EFeedError("a web page has no files to follow, so it cannot follow " + fileName);
}

TFileWatch::~TFileWatch() = default;

bool TFileWatch::Wait() { return false; }

void TFileWatch::Stop() {}

}  // namespace BoardFeeds
