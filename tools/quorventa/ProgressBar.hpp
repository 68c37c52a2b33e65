#pragma once
// A progress bar on standard error for work that takes long: it appears only when standard error
// is a terminal and the work has run for a while, and it is wiped when the work ends.
#include <chrono>

namespace QuorventaTool {

class TProgressBar {
public:
    TProgressBar();
    ~TProgressBar();
    TProgressBar(const TProgressBar&) = delete;
    TProgressBar& operator=(const TProgressBar&) = delete;

    void Update(int done, int total);

private:
    using TClock = std::chrono::steady_clock;
    const bool enabled_;
    const TClock::time_point start_;
    TClock::time_point lastDrawn_{};
    bool shown_ = false;
};

}  // namespace QuorventaTool
