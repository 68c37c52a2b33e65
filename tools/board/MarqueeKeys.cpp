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

bool SteerMarquee(const std::vector<Ledscroller::TLedScroller*>& scrollers, char key)
{
    if (key != ' ' && key != '+' && key != '-') return false;
    // The stack pauses and resumes as one.
    const bool active = !scrollers.front()->GetActive();
    for (Ledscroller::TLedScroller* scroller : scrollers)
        if (key == ' ')
            scroller->SetActive(active);
        else
            ChangeInterval(*scroller, key == '+');
    return true;
}

}  // namespace QuorventaTool
