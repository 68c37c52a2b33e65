#pragma once
// The windowing system the controls run on: window handles, the UI thread's message queue with
// coalesced paints, and the backend that gives every window its pixel surface.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <quorventa/Graphics.hpp>
#include <quorventa/Messages.hpp>

namespace Windows {

using HWND = std::uintptr_t;
using WPARAM = std::intptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using DWORD = std::uint32_t;

constexpr DWORD INFINITE = 0xFFFFFFFF;

struct PACKAGE TMsg {
    HWND Window = 0;
    Messages::TMessage Message;
};

// The UI thread is the one that initialized this unit; handles are made and freed there, and
// messages are taken and dispatched there. The other calls below raise EInvalidOperation, naming
// themselves, on any other thread unless they say they are thread-safe.
PACKAGE bool IsUIThread();

// A handle whose messages go to target->Dispatch. Window surfaces hang off handles (CreateSurface).
PACKAGE HWND AllocateHWnd(System::TObject* target);
// Frees the handle, its surface and every message still queued for it; raises EInvalidOperation
// for a handle that is not a window.
PACKAGE void DeallocateHWnd(HWND window);
// Thread-safe.
PACKAGE bool IsWindow(HWND window);

// Thread-safe; false when the handle is not (or no longer) a window. The message is dropped if the
// window is freed before it is dispatched.
PACKAGE bool PostMessage(HWND window, std::uint32_t msg, WPARAM wParam = 0, LPARAM lParam = 0);
// On the UI thread, at once: the target's Dispatch runs before this returns; 0 for a handle that
// is not a window.
PACKAGE LRESULT SendMessage(HWND window, std::uint32_t msg, WPARAM wParam = 0, LPARAM lParam = 0);
// Queues one WM_PAINT for the window unless one is already pending; thread-safe.
PACKAGE void InvalidateWindow(HWND window);
// Sends the window's pending WM_PAINT now, if it has one, and takes it off the queue.
PACKAGE void UpdateWindow(HWND window);
// Drops the queued messages of one number for a window (all numbers when msg is WM_NULL);
// thread-safe.
PACKAGE void PurgeMessages(HWND window, std::uint32_t msg = Messages::WM_NULL);
// Takes the next message, waiting at most timeoutMs (INFINITE: no limit); empty on time-out or
// wake-up. Paints come after every other queued message, as on the desktop system.
PACKAGE std::optional<TMsg> GetMessage(DWORD timeoutMs);
// Hands the message to its window's target, if the window still exists.
PACKAGE void DispatchMessage(const TMsg& msg);
// Makes the GetMessage that waits now, or else the next one that finds nothing queued, return
// empty, so that its caller can look at its own state. Thread-safe.
PACKAGE void WakeMessageQueue();
// Queued messages, paints included; thread-safe.
PACKAGE std::size_t PendingMessageCount();

// A window's pixels as the backend keeps them; 0 × 0 until sized.
class PACKAGE TWindowSurface {
public:
    virtual ~TWindowSurface();
    virtual Graphics::TPixelBuffer Pixels() = 0;
    virtual void Resize(int width, int height) = 0;
    // Drawing changed these pixels; on-screen backends show them.
    virtual void Present(const Classes::TRect& area) = 0;
    // Copies from's pixels from (x, y) on into area and shows them, where the backend can do so
    // without Pixels(); false leaves the copy and Present to the caller.
    virtual bool ShowCopy(const Classes::TRect& area, const Graphics::TPixelBuffer& from, int x, int y);
    // Where the window sits: the surface of its parent's window (null for a top-level one), its
    // bounds in the parent's coordinates, and whether it shows. Backends that compose children
    // into their top-level window keep it; the others need not.
    virtual void Place(TWindowSurface* parent, const Classes::TRect& bounds, bool visible);
    // The title of a top-level window, UTF-8, where the backend shows one.
    virtual void SetCaption(const std::string& caption);
};

class PACKAGE TWindowBackend {
public:
    virtual ~TWindowBackend();
    virtual const char* Name() const = 0;
    virtual std::unique_ptr<TWindowSurface> CreateSurface(HWND window, bool topLevel) = 0;
    // A backend with events of its own says where they arrive: on Linux the descriptor that becomes
    // readable when they do (a display connection), on Win32 ThreadMessages, the UI thread's own
    // system message queue, in a web page PageEvents, handed over by the page's thread, which wakes
    // the queue (WakeMessageQueue) when it does; NoEvents, the default, when it has none. GetMessage then waits on them
    // as well as on the queue, and calls HandleEvents on the UI thread before each wait, where the
    // backend turns every event it holds into messages (and so may run handlers).
    static constexpr int NoEvents = -1;
    static constexpr int ThreadMessages = -2;
    static constexpr int PageEvents = -3;
    virtual int EventDescriptor() const;
    virtual void HandleEvents();
};

// The active backend; offscreen until another is set. Setting one while a window has a surface
// raises EInvalidOperation.
PACKAGE TWindowBackend& GetWindowBackend();
PACKAGE void SetWindowBackend(std::unique_ptr<TWindowBackend> backend);

// Gives the window a surface from the active backend; a handle that is not a window or already
// has a surface raises EInvalidOperation.
PACKAGE TWindowSurface* CreateSurface(HWND window, bool topLevel);
// Null for a handle without a surface; thread-safe, but the surface is the UI thread's.
PACKAGE TWindowSurface* GetSurface(HWND window);

void PACKAGE Initialize();
void PACKAGE Finalize();

}  // namespace Windows
