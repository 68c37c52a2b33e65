/*
 * Redraws one line of standard error in place by starting each bar with a carriage return, no
 * sooner than 500 ms after construction and then at most every 100 ms.
 */
#include "ProgressBar.hpp"

#include <cstdio>
#include <string>

#include "Console.hpp"

namespace QuorventaTool {

namespace {

constexpr auto ShowAfter = std::chrono::milliseconds(500);
constexpr auto RedrawEvery = std::chrono::milliseconds(100);
constexpr int BarWidth = 40;

}  // namespace

TProgressBar::TProgressBar() : enabled_(IsTerminal(stderr)), start_(TClock::now()) {}

TProgressBar::~TProgressBar()
{
    if (shown_) std::fputs("\r\x1b[K", stderr);
}

void TProgressBar::Update(int done, int total)
{
    if (!enabled_ || total <= 0) return;
    const TClock::time_point now = TClock::now();
    if (now - start_ < ShowAfter || now - lastDrawn_ < RedrawEvery) return;
    lastDrawn_ = now;
    shown_ = true;
    // The long long product keeps 40 * done from overflowing; 3 of 8 gives 15 marks, 25 dots and
    // 37%.
    const int filled = static_cast<int>(static_cast<long long>(BarWidth) * done / total);
    const std::string bar = std::string(filled, '#') + std::string(BarWidth - filled, '.');
    std::fprintf(stderr, "\rrendering [%s] %3d%%", bar.c_str(), static_cast<int>(100LL * done / total));
    std::fflush(stderr);
}

}  // namespace QuorventaTool
