/*
 * Keeps one process-wide table of windows and message queue, which other threads may post to and
 * the UI thread empties. An arrival is recorded under the mutex, which also tells the sender
 * whether the UI thread sleeps; only then does the sender signal the wake-up, with the lock
 * released. GetMessage lets the backend handle its events, takes a posted message or else a paint,
 * and sleeps when there is neither. Targets and surface creation run unlocked, because they may
 * call back into this unit and the mutex is not recursive. Initialize must come first: it makes
 * the wake-up and names the UI thread.
 */
#include <quorventa/Windows.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>

#include <quorventa/UnitCounter.hpp>
#include <quorventa/OffscreenBackend.hpp>

#include "QueueWakeUpInternal.hpp"

namespace Windows {

TWindowSurface::~TWindowSurface() = default;
void TWindowSurface::Place(TWindowSurface*, const Classes::TRect&, bool) {}
void TWindowSurface::SetCaption(const std::string&) {}
bool TWindowSurface::ShowCopy(const Classes::TRect&, const Graphics::TPixelBuffer&, int, int) { return false; }

TWindowBackend::~TWindowBackend() = default;
// With NoEvents the message loop skips HandleEvents and sleeps on the wake-up alone.
int TWindowBackend::EventDescriptor() const { return NoEvents; }
void TWindowBackend::HandleEvents() {}

namespace {

struct TWindowEntry {
    System::TObject* Target = nullptr;
    std::unique_ptr<TWindowSurface> Surface;
    // True exactly while the window stands in Paints, where it stands once; both change together
    // under the lock.
    bool PaintPending = false;
};

// One mutex guards it all. Handles are made and freed on the UI thread alone, so a target found
// under the lock stays alive while the UI thread dispatches to it with the lock released.
struct TMessageQueue {
    std::mutex Mutex;
    // Before the windows, so that it outlives their surfaces when the process ends without
    // Finalize (a call of exit): members go in the reverse order.
    std::unique_ptr<TWindowBackend> Backend;
    std::unordered_map<HWND, TWindowEntry> Handles;
    std::deque<TMsg> Posted;
    // Windows whose WM_PAINT is pending, oldest first; taken only when Posted is empty.
    std::deque<HWND> Paints;
    // Never reset, so a handle is never reused and a late post to a freed one finds nothing.
    HWND LastHandle = 0;
    // Makes GetMessage return empty before its time-out; it stays set until the queue has nothing
    // else to give.
    bool WakeRequested = false;
    // Set while the UI thread sleeps on WakeUp, which arrivals then signal.
    bool Sleeping = false;
    // Exists from Initialize to Finalize.
    std::optional<Detail::TQueueWakeUp> WakeUp;
};

TMessageQueue& Queue()
{
    static TMessageQueue queue;
    return queue;
}

// Holds the id of no thread before Initialize and after Finalize, so every call that requires the
// UI thread then raises.
std::atomic<std::thread::id> uiThread;
System::TUnitCounter counter;

using TClock = std::chrono::steady_clock;

// After the lock is released: wakes a GetMessage that sleeps.
void Signal(TMessageQueue& queue, bool sleeping)
{
    if (sleeping) queue.WakeUp->Signal();
}

// The caller holds the lock.
bool Ready(const TMessageQueue& queue) { return !queue.Posted.empty() || !queue.Paints.empty() || queue.WakeRequested; }

std::string Describe(HWND window) { return "window " + std::to_string(window); }

void RequireUIThread(const char* function)
{
    if (!IsUIThread()) throw Sysutils::EInvalidOperation(std::string(function) + " must be called on the UI thread");
}

// The caller holds the lock.
TWindowEntry& EntryOf(TMessageQueue& queue, HWND window, const char* function)
{
    const auto found = queue.Handles.find(window);
    if (found == queue.Handles.end())
        throw Sysutils::EInvalidOperation(std::string(function) + ": " + Describe(window) + " is not a window");
    return found->second;
}

System::TObject* TargetOf(HWND window)
{
    // The pointer is used after the lock is released, which holds only for callers on the UI
    // thread: no other thread can free the window meanwhile.
    TMessageQueue& queue = Queue();
    const std::lock_guard lock(queue.Mutex);
    const auto found = queue.Handles.find(window);
    return found == queue.Handles.end() ? nullptr : found->second.Target;
}

// The caller holds the lock.
void DropPaint(TMessageQueue& queue, HWND window)
{
    const auto found = queue.Handles.find(window);
    if (found == queue.Handles.end() || !found->second.PaintPending) return;
    // The flag goes with the queue entry; left set, it would make InvalidateWindow ignore the
    // window from then on.
    found->second.PaintPending = false;
    std::erase(queue.Paints, window);
}

// The caller holds the lock.
void DropQueued(TMessageQueue& queue, HWND window, std::uint32_t msg)
{
    // A WM_PAINT sent through PostMessage lies here and not in Paints, so purging WM_PAINT has to
    // look in both.
    std::erase_if(queue.Posted, [&](const TMsg& queued) {
        return queued.Window == window && (msg == Messages::WM_NULL || queued.Message.Msg == msg);
    });
    if (msg == Messages::WM_NULL || msg == Messages::WM_PAINT) DropPaint(queue, window);
}

// The caller holds the lock; posted messages first, then paints, else the wake-up is used up.
std::optional<TMsg> TakeNext(TMessageQueue& queue)
{
    if (!queue.Posted.empty()) {
        TMsg next = queue.Posted.front();
        queue.Posted.pop_front();
        return next;
    }
    if (!queue.Paints.empty()) {
        const HWND window = queue.Paints.front();
        queue.Paints.pop_front();
        // Cleared before the paint is dispatched, so that an invalidation made while painting
        // queues another one. The lookup relies on DeallocateHWnd having removed the paints of
        // freed windows; at would throw for one left behind.
        queue.Handles.at(window).PaintPending = false;
        return TMsg{window, {Messages::WM_PAINT}};
    }
    // Reached only with both queues empty: after two posts and a wake-up, GetMessage gives the two
    // messages first and then an empty result.
    queue.WakeRequested = false;
    return std::nullopt;
}

}  // namespace

bool IsUIThread() { return uiThread.load() == std::this_thread::get_id(); }

HWND AllocateHWnd(System::TObject* target)
{
    RequireUIThread("AllocateHWnd");
    if (!target) throw Sysutils::EInvalidOperation("AllocateHWnd needs a target object");
    TMessageQueue& queue = Queue();
    const std::lock_guard lock(queue.Mutex);
    // The first handle is 1, so 0 is never a window.
    const HWND window = ++queue.LastHandle;
    queue.Handles[window].Target = target;
    return window;
}

void DeallocateHWnd(HWND window)
{
    RequireUIThread("DeallocateHWnd");
    TMessageQueue& queue = Queue();
    // Declared outside the block so that the surface is destroyed after the lock is released; its
    // destructor is backend code.
    std::unique_ptr<TWindowSurface> surface;
    {
        const std::lock_guard lock(queue.Mutex);
        // Raises for an unknown handle before anything has changed, which also catches a second
        // free.
        surface = std::move(EntryOf(queue, window, "DeallocateHWnd").Surface);
        // Must come before the erase, since DropPaint finds a pending paint through the window's
        // entry.
        DropQueued(queue, window, Messages::WM_NULL);
        queue.Handles.erase(window);
    }
}

bool IsWindow(HWND window)
{
    TMessageQueue& queue = Queue();
    const std::lock_guard lock(queue.Mutex);
    return queue.Handles.contains(window);
}

bool PostMessage(HWND window, std::uint32_t msg, WPARAM wParam, LPARAM lParam)
{
    TMessageQueue& queue = Queue();
    bool sleeping = false;
    {
        const std::lock_guard lock(queue.Mutex);
        // Checked under the same lock as the push, so the window cannot be freed between the two.
        if (!queue.Handles.contains(window)) return false;
        queue.Posted.push_back(TMsg{window, {msg, wParam, lParam}});
        sleeping = queue.Sleeping;
    }
    Signal(queue, sleeping);
    return true;
}

LRESULT SendMessage(HWND window, std::uint32_t msg, WPARAM wParam, LPARAM lParam)
{
    RequireUIThread("SendMessage");
    System::TObject* const target = TargetOf(window);
    // The 0 for a handle that is not a window cannot be told from a target's own result of 0.
    if (!target) return 0;
    Messages::TMessage message{msg, wParam, lParam};
    target->Dispatch(&message);
    return message.Result;
}

void InvalidateWindow(HWND window)
{
    TMessageQueue& queue = Queue();
    bool sleeping = false;
    {
        const std::lock_guard lock(queue.Mutex);
        const auto found = queue.Handles.find(window);
        // Three calls before the window is painted thus queue one WM_PAINT, and only the first may
        // signal.
        if (found == queue.Handles.end() || found->second.PaintPending) return;
        found->second.PaintPending = true;
        queue.Paints.push_back(window);
        sleeping = queue.Sleeping;
    }
    Signal(queue, sleeping);
}

void UpdateWindow(HWND window)
{
    RequireUIThread("UpdateWindow");
    TMessageQueue& queue = Queue();
    {
        const std::lock_guard lock(queue.Mutex);
        const auto found = queue.Handles.find(window);
        if (found == queue.Handles.end() || !found->second.PaintPending) return;
        // The pending paint is taken out first, so that the one sent below replaces it and does
        // not come in addition. The block ends before the send because SendMessage takes the lock
        // itself.
        DropPaint(queue, window);
    }
    SendMessage(window, Messages::WM_PAINT);
}

void PurgeMessages(HWND window, std::uint32_t msg)
{
    TMessageQueue& queue = Queue();
    const std::lock_guard lock(queue.Mutex);
    DropQueued(queue, window, msg);
}

namespace {

// The wait's time-out for what is left until the deadline, rounded up; -1 without one.
int WaitTimeout(const std::optional<TClock::time_point>& deadline)
{
    if (!deadline) return -1;
    // Rounding up keeps the wait from ending early: 0.4 ms left gives 1, and only a deadline
    // reached or passed gives 0.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - TClock::now()).count();
    // A longer wait is done in parts: of 3000000000 ms the first wait covers at most 2147483647,
    // and the loop then computes the rest.
    return static_cast<int>(std::clamp<std::int64_t>(left, 0, std::numeric_limits<int>::max()));
}

// A backend's events are handled before every look at the queue, so none is left inside the
// backend's own buffers while this thread sleeps on its descriptor.
std::optional<TMsg> WaitForMessage(TMessageQueue& queue, TWindowBackend& backend, DWORD timeoutMs)
{
    const int events = backend.EventDescriptor();
    std::optional<TClock::time_point> deadline;
    // A fixed deadline, so that early returns of the wait do not extend the time-out.
    if (timeoutMs != INFINITE) deadline = TClock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (events != TWindowBackend::NoEvents) backend.HandleEvents();
        int timeout = 0;
        {
            const std::lock_guard lock(queue.Mutex);
            timeout = WaitTimeout(deadline);
            // With a time-out of 0 this makes GetMessage a plain poll: the backend's events are
            // handled once, and an empty queue gives an empty result.
            if (Ready(queue) || timeout == 0) return TakeNext(queue);
            // Set under the same lock as the check above. An arrival is therefore either seen by
            // Ready or finds Sleeping set and signals, and a signal given before Wait starts ends
            // it at once.
            queue.Sleeping = true;
        }
        queue.WakeUp->Wait(events, timeout);
        {
            const std::lock_guard lock(queue.Mutex);
            queue.Sleeping = false;
        }
        // Loses no message, because whatever was signalled is already in the queue and the loop
        // looks there next. A sender that read Sleeping earlier may still signal after this; the
        // next Wait then returns early and the loop goes round once more.
        queue.WakeUp->Drain();
    }
}

}  // namespace

std::optional<TMsg> GetMessage(DWORD timeoutMs)
{
    RequireUIThread("GetMessage");
    return WaitForMessage(Queue(), GetWindowBackend(), timeoutMs);
}

void DispatchMessage(const TMsg& msg)
{
    RequireUIThread("DispatchMessage");
    System::TObject* const target = TargetOf(msg.Window);
    if (!target) return;
    // A copy, because the target gets a writable message while the caller's is const; any result
    // left in it is dropped.
    Messages::TMessage message = msg.Message;
    target->Dispatch(&message);
}

void WakeMessageQueue()
{
    TMessageQueue& queue = Queue();
    bool sleeping = false;
    {
        const std::lock_guard lock(queue.Mutex);
        queue.WakeRequested = true;
        sleeping = queue.Sleeping;
    }
    Signal(queue, sleeping);
}

std::size_t PendingMessageCount()
{
    TMessageQueue& queue = Queue();
    const std::lock_guard lock(queue.Mutex);
    // A requested wake-up is not counted, so GetMessage may return at once even when this is 0.
    return queue.Posted.size() + queue.Paints.size();
}

TWindowBackend& GetWindowBackend()
{
    TMessageQueue& queue = Queue();
    const std::lock_guard lock(queue.Mutex);
    // Made under the lock, so that two threads asking first cannot each create one.
    if (!queue.Backend) queue.Backend = Offscreen::CreateBackend();
    return *queue.Backend;
}

void SetWindowBackend(std::unique_ptr<TWindowBackend> backend)
{
    if (!backend) throw Sysutils::EInvalidOperation("SetWindowBackend needs a backend");
    TMessageQueue& queue = Queue();
    const std::lock_guard lock(queue.Mutex);
    // Windows that have no surface yet do not prevent the change.
    const auto surfaces = std::count_if(queue.Handles.begin(), queue.Handles.end(),
                                        [](const auto& window) { return window.second.Surface != nullptr; });
    if (surfaces > 0)
        throw Sysutils::EInvalidOperation("SetWindowBackend: surfaces of backend " +
                                          Sysutils::Quoted(queue.Backend->Name()) + " are still in use by " +
                                          std::to_string(surfaces) + (surfaces == 1 ? " window" : " windows"));
    // The old backend ends up in the parameter, which outlives the lock guard, so it is destroyed
    // with the lock released.
    std::swap(queue.Backend, backend);
}

TWindowSurface* CreateSurface(HWND window, bool topLevel)
{
    RequireUIThread("CreateSurface");
    TMessageQueue& queue = Queue();
    {
        const std::lock_guard lock(queue.Mutex);
        if (EntryOf(queue, window, "CreateSurface").Surface)
            throw Sysutils::EInvalidOperation("CreateSurface: " + Describe(window) + " already has a surface");
    }
    // The backend runs unlocked; only this thread adds or removes windows, so the entry stays.
    TWindowBackend& backend = GetWindowBackend();
    std::unique_ptr<TWindowSurface> surface = backend.CreateSurface(window, topLevel);
    // Raised before the entry is touched, so the window stays without a surface and the call can
    // be repeated.
    if (!surface)
        throw Sysutils::EInvalidOperation("CreateSurface: backend " + Sysutils::Quoted(backend.Name()) +
                                          " gave no surface for " + Describe(window));
    const std::lock_guard lock(queue.Mutex);
    TWindowEntry& entry = queue.Handles.at(window);
    entry.Surface = std::move(surface);
    return entry.Surface.get();
}

TWindowSurface* GetSurface(HWND window)
{
    TMessageQueue& queue = Queue();
    const std::lock_guard lock(queue.Mutex);
    const auto found = queue.Handles.find(window);
    return found == queue.Handles.end() ? nullptr : found->second.Surface.get();
}

void Initialize()
{
    if (!counter.Initialize()) return;
    try {
        Queue().WakeUp.emplace();
    } catch (...) {
        // Takes the count back, so that a failed start does not leave the unit counted as
        // initialized.
        counter.Finalize();
        throw;
    }
    uiThread.store(std::this_thread::get_id());
}

void Finalize()
{
    if (!counter.Finalize()) return;
    TMessageQueue& queue = Queue();
    // Both are moved out under the lock and destroyed after it. The backend is declared last and
    // would go first on return, hence the explicit clear of the windows below.
    std::unordered_map<HWND, TWindowEntry> windows;
    std::unique_ptr<TWindowBackend> backend;
    {
        const std::lock_guard lock(queue.Mutex);
        windows.swap(queue.Handles);
        backend.swap(queue.Backend);
        queue.Posted.clear();
        queue.Paints.clear();
        queue.WakeRequested = false;
    }
    // Surfaces go before the backend that made them.
    windows.clear();
    queue.WakeUp.reset();
    uiThread.store(std::thread::id());
}

}  // namespace Windows
