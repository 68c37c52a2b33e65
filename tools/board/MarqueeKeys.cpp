#include "MarqueeKeys.hpp"

#include <algorithm>

#include "BoardOptions.hpp"

namespace QuorventaTool {

namespace {

// A fifth of the interval each way, so that the keys feel alike at every speed.
void ChangeInterval(Ledscroller::TLedScroller& scroller, bool faster)
{
    std::atomic<int>& interval = scroller.ScrollTimer;
    const int now = interval.load();
    interval = faster ? now - (now + 4) / 5 : std::min(MaxInterval, now + now / 5 + 1);
}

}  // namespace

bool SteerMarquee(Ledscroller::TLedScroller& scroller, char key)
{
    switch (key) {
    case ' ':
        scroller.SetActive(!scroller.GetActive());
        return true;
    case '+':
    case '-':
        ChangeInterval(scroller, key == '+');
        return true;
    default:
        return false;
    }
}

}  // namespace QuorventaTool
