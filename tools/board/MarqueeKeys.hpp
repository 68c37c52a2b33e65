#pragma once
// The keys that steer a running marquee, in a window and in a terminal alike: space pauses and
// resumes it, + and - speed it up and slow it down.
#include <quorventa/ledScroller.h>

namespace QuorventaTool {

// What a key does; false for a key that is none of these.
bool SteerMarquee(Ledscroller::TLedScroller& scroller, char key);

}  // namespace QuorventaTool
