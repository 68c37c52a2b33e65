// Internal to vcl35.bpl; not installed.
#pragma once
// How the UI thread sleeps on the message queue and on its backend's events at once, which a
// condition variable cannot do; one implementation per target.
#include <memory>

namespace Windows::Detail {

class TQueueWakeUp {
public:
    // Raises EOutOfResources naming what the system refused.
    TQueueWakeUp();
    ~TQueueWakeUp();
    TQueueWakeUp(const TQueueWakeUp&) = delete;
    TQueueWakeUp& operator=(const TQueueWakeUp&) = delete;

    // From any thread: ends the Wait under way, or else the next one, at once.
    void Signal();
    // Sleeps until a Signal, until the backend's events arrive (backendEvents is the backend's
    // EventDescriptor: on Linux its descriptor turns readable; on Win32 input reaches the thread's
    // own system message queue) or for timeoutMs, -1 for no limit. Returns early now and then;
    // callers look again.
    void Wait(int backendEvents, int timeoutMs);
    // Forgets the signals given so far.
    void Drain();

private:
    struct TState;
    std::unique_ptr<TState> state_;
};

}  // namespace Windows::Detail
