#include "Win32DesktopInternal.hpp"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include <quorventa/Sysutils.hpp>
#include <quorventa/System.hpp>

// Last: the system's macros must not meet the layer's headers.
#include <windows.h>

#include "vcl35/Graphics/DibSectionWin32Internal.hpp"

namespace Win32 {

namespace {

constexpr DWORD WindowStyle = WS_OVERLAPPEDWINDOW;
constexpr DWORD WindowExStyle = 0;
constexpr wchar_t WindowClassName[] = L"QuorventaForm";
// The largest side a window takes, as on the layer's other desktops.
constexpr int MaxSide = 32767;

std::string SystemError(const char* call)
{
    return std::string(call) + " failed with error " + std::to_string(::GetLastError());
}

HWND AsWindow(void* window) { return static_cast<HWND>(window); }

// What a handler raised: an exception must not pass through the system's frames, so it waits here
// until DispatchMessage has returned. The UI thread's alone.
std::exception_ptr pendingError;

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        const auto* const creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    auto* const owner = reinterpret_cast<TDesktopWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!owner) return ::DefWindowProcW(window, message, wParam, lParam);
    try {
        return owner->Handle(window, message, wParam, lParam);
    } catch (...) {
        if (!pendingError) pendingError = std::current_exception();
        return 0;
    }
}

// The module that holds the window procedure, this backend's.
HINSTANCE Module()
{
    HMODULE module = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&WindowProcedure), &module);
    return module;
}

// Registered once for the process; the class lives as long as the process, as the module does.
// Empty when registered, else why not.
const wchar_t* WindowClass()
{
    static const std::string refusal = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = WindowProcedure;
        windowClass.hInstance = Module();
        windowClass.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        windowClass.hIcon = ::LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
        windowClass.lpszClassName = WindowClassName;
        return ::RegisterClassExW(&windowClass) ? std::string() : SystemError("RegisterClassEx");
    }();
    if (!refusal.empty()) throw Sysutils::EDisplayError("The desktop's window class: " + refusal);
    return WindowClassName;
}

// The window's outer size for a client area of the size.
SIZE OuterSize(int width, int height)
{
    RECT rect{0, 0, width, height};
    ::AdjustWindowRectEx(&rect, WindowStyle, FALSE, WindowExStyle);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

std::wstring Utf16(const std::string& utf8)
{
    const int size = static_cast<int>(utf8.size());
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring text(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, text.data(), length);
    return text;
}

// The character's bytes in the ANSI code page; empty when it has no form there, or is half of a
// surrogate pair.
std::string AnsiOf(wchar_t character)
{
    char utf8[4];
    const int length =
        ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, &character, 1, utf8, sizeof utf8, nullptr, nullptr);
    if (length <= 0) return {};
    try {
        return System::Utf8ToAnsi(std::string_view(utf8, static_cast<std::size_t>(length))).str();
    } catch (const Sysutils::EConvertError&) {
        return {};
    }
}

}  // namespace

// The picture WM_PAINT blits from.
struct TDesktopWindow::TPicture : Graphics::Win32::TDibSection {
    TPicture(int width, int height)
        : TDibSection(width, height, [&](const char* call) {
              throw Sysutils::EOutOfResources("A form's picture of " + std::to_string(width) + " x " +
                                              std::to_string(height) + " pixels: " + SystemError(call));
          })
    {
    }
};

template <typename TCall>
void TDesktopWindow::Unreported(TCall call)
{
    reporting_ = false;
    call();
    reporting_ = true;
}

TDesktopWindow::TDesktopWindow(IDesktopEvents& events) : events_(events)
{
    const SIZE size = OuterSize(1, 1);
    const wchar_t* const windowClass = WindowClass();
    Unreported([&] {
        window_ = ::CreateWindowExW(WindowExStyle, windowClass, L"", WindowStyle, CW_USEDEFAULT, CW_USEDEFAULT, size.cx,
                                    size.cy, nullptr, nullptr, Module(), this);
    });
    if (!window_) throw Sysutils::EDisplayError("A form's window: " + SystemError("CreateWindowEx"));
}

// The window procedure forgets this object first: destruction sends messages of its own.
TDesktopWindow::~TDesktopWindow()
{
    ::SetWindowLongPtrW(AsWindow(window_), GWLP_USERDATA, 0);
    ::DestroyWindow(AsWindow(window_));
}

void TDesktopWindow::SetTitle(const std::string& utf8) { ::SetWindowTextW(AsWindow(window_), Utf16(utf8).c_str()); }

void TDesktopWindow::Resize(int width, int height)
{
    std::unique_ptr<TPicture> picture;
    if (width > 0 && height > 0) picture = std::make_unique<TPicture>(width, height);
    if (picture && picture_) {
        ::BitBlt(picture->Dc(), 0, 0, std::min(width, picture_->Width()), std::min(height, picture_->Height()),
                 picture_->Dc(), 0, 0, SRCCOPY);
        // Composition writes the bits next, after the copy.
        ::GdiFlush();
    }
    picture_ = std::move(picture);
    if (!picture_) return;

    RECT client{};
    ::GetClientRect(AsWindow(window_), &client);
    if (client.right == width && client.bottom == height) return;
    const SIZE size = OuterSize(std::min(width, MaxSide), std::min(height, MaxSide));
    Unreported([&] {
        ::SetWindowPos(AsWindow(window_), nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    });
}

void TDesktopWindow::Show(bool shown)
{
    Unreported([&] { ::ShowWindow(AsWindow(window_), shown ? SW_SHOWNORMAL : SW_HIDE); });
}

std::uint32_t* TDesktopWindow::Row(int y) { return picture_->Row(y); }

void TDesktopWindow::Invalidate(const Classes::TRect& area)
{
    const RECT rect{area.Left, area.Top, area.Right, area.Bottom};
    ::InvalidateRect(AsWindow(window_), &rect, FALSE);
}

std::intptr_t TDesktopWindow::Handle(void* handle, unsigned message, std::uintptr_t wParam, std::intptr_t lParam)
{
    const HWND window = AsWindow(handle);
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        const HDC screen = ::BeginPaint(window, &paint);
        const RECT& area = paint.rcPaint;
        if (picture_)
            ::BitBlt(screen, area.left, area.top, area.right - area.left, area.bottom - area.top, picture_->Dc(),
                     area.left, area.top, SRCCOPY);
        ::EndPaint(window, &paint);
        return 0;
    }
    case WM_ERASEBKGND:
        // WM_PAINT covers every pixel it paints.
        return 1;
    case WM_GETMINMAXINFO: {
        // The layer decides a form's size: the desktop neither rounds a small one up nor cuts a
        // large one down.
        auto* const limits = reinterpret_cast<MINMAXINFO*>(lParam);
        const SIZE smallest = OuterSize(1, 1);
        const SIZE largest = OuterSize(MaxSide, MaxSide);
        limits->ptMinTrackSize = {smallest.cx, smallest.cy};
        limits->ptMaxTrackSize = {largest.cx, largest.cy};
        return 0;
    }
    case WM_SIZE:
        if (reporting_ && wParam != SIZE_MINIMIZED) events_.ClientResized(LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_CHAR:
        for (const char character : AnsiOf(static_cast<wchar_t>(wParam))) events_.Typed(character);
        return 0;
    case WM_CLOSE:
        events_.CloseRequested();
        return 0;
    default:
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
}

// A window that is never shown costs the desktop next to nothing.
void ProbeDesktop()
{
    const HWND probe = ::CreateWindowExW(WindowExStyle, WindowClass(), L"", WindowStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                                         CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, Module(), nullptr);
    if (!probe) throw Sysutils::EDisplayError("The desktop makes no windows here: " + SystemError("CreateWindowEx"));
    ::DestroyWindow(probe);
}

void DispatchSystemMessages()
{
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
        if (pendingError) std::rethrow_exception(std::exchange(pendingError, nullptr));
    }
}

}  // namespace Win32
