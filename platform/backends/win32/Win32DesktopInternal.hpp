// Internal to the win32 backend; not installed.
#pragma once
// The desktop system's windows and the few calls the backend makes on them, so that the window
// model above deals in the layer's pixels and rectangles only; the system's headers stay in the
// source, away from the layer's names (its macros would rename SendMessage and the like).
#include <cstdint>
#include <memory>
#include <string>

#include <quorventa/Classes.hpp>

namespace Win32 {

// What the desktop tells a top-level window, from its window procedure on the UI thread. A
// handler may free the window it is told about.
class IDesktopEvents {
public:
    // The user, or the desktop, gave the client area another size.
    virtual void ClientResized(int width, int height) = 0;
    // A byte of a character in the process's ANSI code page (several for one in UTF-8).
    virtual void Typed(char character) = 0;
    virtual void CloseRequested() = 0;

protected:
    ~IDesktopEvents() = default;
};

// One top-level window with a caption, hidden until shown, and the DIB section it is painted from
// in WM_PAINT: 32-bit 0x00RRGGBB pixels, top row first, the size of the client area.
class TDesktopWindow {
public:
    // Raises EDisplayError naming the call the system refused.
    explicit TDesktopWindow(IDesktopEvents& events);
    ~TDesktopWindow();
    TDesktopWindow(const TDesktopWindow&) = delete;
    TDesktopWindow& operator=(const TDesktopWindow&) = delete;

    void SetTitle(const std::string& utf8);
    // The picture takes the size, keeping what it showed where the two overlap, and the client
    // area follows unless the size is empty. Raises EOutOfResources when there is no room for it.
    void Resize(int width, int height);
    void Show(bool shown);
    // Row y of the picture; the picture is not empty.
    std::uint32_t* Row(int y);
    // The area of the picture changed: the next WM_PAINT shows it.
    void Invalidate(const Classes::TRect& area);

    // The window procedure's part.
    std::intptr_t Handle(void* window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam);

private:
    struct TPicture;
    // Calls of the window's own that change its size send WM_SIZE at once; that is no news to the
    // form, which asked for the size.
    template <typename TCall>
    void Unreported(TCall call);

    IDesktopEvents& events_;
    void* window_ = nullptr;
    std::unique_ptr<TPicture> picture_;
    bool reporting_ = true;
};

// Raises EDisplayError when the desktop makes no windows, as under wine without a display.
void ProbeDesktop();

// Dispatches every system message the UI thread has waiting, the windows' input and paints.
void DispatchSystemMessages();

}  // namespace Win32
