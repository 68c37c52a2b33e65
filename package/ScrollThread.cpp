#include <quorventa/ledScroller.h>

#include <cstdint>
#include <mutex>

#include <quorventa/Messages.hpp>
#include <quorventa/Syncobjs.hpp>
#include <quorventa/Windows.hpp>

namespace Ledscroller {

namespace {

// How often a scroll thread whose interval is negative looks at ScrollTimer again.
constexpr std::uint32_t NegativeIntervalRecheckMs = 250;

}  // namespace

QV_DEFINE_CLASS(TScrollThread, Classes::TThread, "ledScroller", nullptr, nullptr)

TScrollThread::TScrollThread(TLedScroller* scroller) : Classes::TThread(true), Scroller(scroller)
{
    TimeOutEvent = new Syncobjs::TEvent(nullptr, false, false, "TScrollerTimeOutEvent");
    try {
        StepWindow = Windows::AllocateHWnd(this);
    } catch (...) {
        delete TimeOutEvent;
        throw;
    }
}

TScrollThread::~TScrollThread()
{
    Stop();
    WaitFor();
    Windows::DeallocateHWnd(StepWindow);
    delete TimeOutEvent;
}

// Ends the loop at its next test, waking it from a pause, from its wait and from waiting for a
// queued step to be taken.
void TScrollThread::Stop()
{
    Terminate();
    {
        // Under the lock, so that a wait for the step that is about to block sees the end.
        const std::lock_guard lock(StepMutex);
        StepPending = false;
    }
    StepTaken.notify_one();
    TimeOutEvent->SetEvent();
}

void TScrollThread::Execute()
{
    for (;;) {
        WaitWhileSuspended();
        if (Terminated()) return;
        if (!WaitInterval()) continue;
        WaitUntilStepTaken();
        WaitWhileSuspended();
        if (Terminated()) return;
        QueueStep();
    }
}

// True when the interval ran out. A negative interval takes no step, but is read again every
// NegativeIntervalRecheckMs, so that a corrected one takes effect.
bool TScrollThread::WaitInterval()
{
    const int interval = Scroller->ScrollTimer.load(std::memory_order_relaxed);
    if (interval < 0) {
        TimeOutEvent->WaitFor(NegativeIntervalRecheckMs);
        return false;
    }
    return TimeOutEvent->WaitFor(static_cast<std::uint32_t>(interval)) == Syncobjs::wrTimeout;
}

// At most one step is ever queued: a step still queued keeps the next one back until the UI
// thread has taken it, so an interval of 0 neither floods the queue nor spins.
void TScrollThread::WaitUntilStepTaken()
{
    std::unique_lock lock(StepMutex);
    StepTaken.wait(lock, [this] { return !StepPending || Terminated(); });
}

// A step is the paint of the step window: the queue holds one paint of a window however often it
// is asked for, and gives it its turn after the posted messages and the paints asked for before
// it, so that steps never hold back the other windows' paints.
void TScrollThread::QueueStep()
{
    {
        const std::lock_guard lock(StepMutex);
        StepPending = true;
    }
    Windows::InvalidateWindow(StepWindow);
}

// The UI thread is done with the queued step; the scroll thread may queue the next.
void TScrollThread::HandBackStep()
{
    {
        const std::lock_guard lock(StepMutex);
        StepPending = false;
    }
    StepTaken.notify_one();
}

void TScrollThread::Dispatch(void* message)
{
    if (static_cast<Messages::TMessage*>(message)->Msg == Messages::WM_PAINT) {
        RunStep();
        return;
    }
    Classes::TThread::Dispatch(message);
}

void TScrollThread::RunStep()
{
    HandBackStep();
    // A step that was queued before a pause or before the end is dropped.
    if (GetSuspended() || Terminated()) return;
    try {
        Scroller->CopyWindow(Step);
        if (Step >= Scroller->GetLastPosition())
            Scroller->Wrap();
        else
            ++Step;
    } catch (...) {
        // An error ends the scrolling as it would end the loop; the application reports it.
        Stop();
        throw;
    }
}

}  // namespace Ledscroller
