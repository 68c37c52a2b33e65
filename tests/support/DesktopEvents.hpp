#pragma once
// How a test desktop tells the UI thread's wait that it holds events, on each target as a real
// desktop would: on Linux a pipe whose read end is the backend's event descriptor; on Win32 a
// message to the UI thread's own system message queue, which the wait watches.
namespace QvTest {

class TDesktopEvents {
public:
    // On the UI thread.
    TDesktopEvents();
    ~TDesktopEvents();
    TDesktopEvents(const TDesktopEvents&) = delete;
    TDesktopEvents& operator=(const TDesktopEvents&) = delete;

    // What TWindowBackend::EventDescriptor gives.
    int Descriptor() const;
    // From any thread.
    void Notify();
    // On the UI thread: forgets the notices given so far.
    void Drain();

private:
    int handles_[2] = {-1, -1};
};

}  // namespace QvTest
