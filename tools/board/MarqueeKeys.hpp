#pragma once
// The keys that steer a running marquee, in a window and in a terminal alike: space pauses and
// resumes it, + and - speed it up and slow it down.
#include <vector>

#include <quorventa/ledScroller.h>

namespace QuorventaTool {

// What a key does to every board of a stack; false for a key that is none of these.
bool SteerMarquee(const std::vector<Ledscroller::TLedScroller*>& scrollers, char key);

}  // namespace QuorventaTool
