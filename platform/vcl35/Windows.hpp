#pragma once
// The windowing system the controls run on: window handles, the UI thread's message queue with
// coalesced paints, and the backend that gives every window its pixel surface.
#include <cstdint>
#include <memory>
#include <optional>

#include "Graphics.hpp"
#include "Messages.hpp"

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

// The UI thread is the one that initialized this unit; handles are made and freed there.
PACKAGE bool IsUIThread();

// A handle whose messages go to target->Dispatch. Window surfaces hang off handles (CreateSurface).
PACKAGE HWND AllocateHWnd(System::TObject* target);
// Frees the handle, its surface and every message still queued for it.
PACKAGE void DeallocateHWnd(HWND window);
PACKAGE bool IsWindow(HWND window);

// Thread-safe; false when the handle is not (or no longer) a window. The message is dropped if the
// window is freed before it is dispatched.
PACKAGE bool PostMessage(HWND window, std::uint32_t msg, WPARAM wParam = 0, LPARAM lParam = 0);
// On the UI thread, at once: the target's Dispatch runs before this returns.
PACKAGE LRESULT SendMessage(HWND window, std::uint32_t msg, WPARAM wParam = 0, LPARAM lParam = 0);
// Queues one WM_PAINT for the window unless one is already pending; thread-safe.
PACKAGE void InvalidateWindow(HWND window);
// Drops the queued messages of one number for a window (all numbers when msg is WM_NULL).
PACKAGE void PurgeMessages(HWND window, std::uint32_t msg = Messages::WM_NULL);
// Takes the next message, waiting at most timeoutMs (INFINITE: no limit); empty on time-out.
// Paints come after every other queued message, as on the desktop system.
PACKAGE std::optional<TMsg> GetMessage(DWORD timeoutMs);
// Hands the message to its window's target, if the window still exists.
PACKAGE void DispatchMessage(const TMsg& msg);
// Wakes a GetMessage that waits, so that its caller can look at its own state.
PACKAGE void WakeMessageQueue();
PACKAGE std::size_t PendingMessageCount();

// A window's pixels as the backend keeps them; 0 × 0 until sized.
class PACKAGE TWindowSurface {
public:
    virtual ~TWindowSurface();
    virtual Graphics::TPixelBuffer Pixels() = 0;
    virtual void Resize(int width, int height) = 0;
    // Drawing changed these pixels; on-screen backends show them.
    virtual void Present(const Classes::TRect& area) = 0;
};

class PACKAGE TWindowBackend {
public:
    virtual ~TWindowBackend();
    virtual const char* Name() const = 0;
    virtual std::unique_ptr<TWindowSurface> CreateSurface(HWND window, bool topLevel) = 0;
};

// The active backend; offscreen until another is set. Set it before windows exist.
PACKAGE TWindowBackend& GetWindowBackend();
PACKAGE void SetWindowBackend(std::unique_ptr<TWindowBackend> backend);

// Gives the window a surface from the active backend; null for a handle without one.
PACKAGE TWindowSurface* CreateSurface(HWND window, bool topLevel);
PACKAGE TWindowSurface* GetSurface(HWND window);

void PACKAGE Initialize();
void PACKAGE Finalize();

}  // namespace Windows
