#pragma once
// While rendering, a signal that ends the command takes the half-written file with it: the
// target stays as it was and the status is 128 + the signal. One at a time. A signal the command
// was started with ignored (nohup) stays ignored.

namespace QuorventaTool {

class TTemporariesRemovedOnSignals {
public:
    TTemporariesRemovedOnSignals();
    ~TTemporariesRemovedOnSignals();
    TTemporariesRemovedOnSignals(const TTemporariesRemovedOnSignals&) = delete;
    TTemporariesRemovedOnSignals& operator=(const TTemporariesRemovedOnSignals&) = delete;
};

}  // namespace QuorventaTool
