/*
 * Finds one of the process's top-level windows by title, then reads, captures or drives it through
 * Win32 calls. The search runs once, in the constructor, so a window that appears later needs a
 * new TDesktopWindow. ResizeClient acts directly, while Type and PressCloseButton only post,
 * taking effect once the window's thread pumps its messages. The message counter is a hook on the
 * thread that creates it and fills one list shared by all counters, so two alive at once would mix
 * their counts.
 */
#include "DesktopWindows.hpp"

#include <stdexcept>
#include <vector>

// Last: the system's macros must not meet the layer's headers.
#include <windows.h>

namespace QvTest {

namespace {

HWND AsWindow(void* window) { return static_cast<HWND>(window); }

std::wstring Utf16(const std::string& utf8)
{
    // The first call only measures. The length is passed explicitly, so no terminator is counted,
    // and an empty string gives 0 and so an empty result.
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), length);
    return text;
}

std::string Utf8(const std::wstring& utf16)
{
    const int length =
        ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), text.data(), length, nullptr,
                          nullptr);
    return text;
}

struct TSearch {
    std::wstring Title;
    HWND Found = nullptr;
};

// Called by EnumWindows for each top-level window: TRUE goes on to the next, FALSE stops at the
// first match.
BOOL CALLBACK MatchTitle(HWND window, LPARAM searchAddress)
{
    auto& search = *reinterpret_cast<TSearch*>(searchAddress);
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    // One extra place for the terminator that GetWindowTextW writes. It returns the length without
    // it, so the resize cuts it off again: "Main" takes a buffer of 5 and ends with 4 characters.
    std::wstring title(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    title.resize(static_cast<std::size_t>(::GetWindowTextW(window, title.data(), static_cast<int>(title.size()))));
    // The process is compared too, because another program may have a window with the same title.
    if (process != ::GetCurrentProcessId() || title != search.Title) return TRUE;
    search.Found = window;
    return FALSE;
}

// A client rectangle starts at 0, 0, so its right and bottom are the width and height.
RECT ClientRect(HWND window)
{
    RECT client{};
    ::GetClientRect(window, &client);
    return client;
}

// What the hook counts; the UI thread's alone.
std::vector<UINT> counted;

LRESULT CALLBACK CountMessage(int code, WPARAM removal, LPARAM messageAddress)
{
    const auto& message = *reinterpret_cast<const MSG*>(messageAddress);
    // Only removals count: a message that is first peeked at and left in the queue passes the hook
    // again when it is taken.
    if (code == HC_ACTION && removal == PM_REMOVE && message.message != WM_PAINT) counted.push_back(message.message);
    return ::CallNextHookEx(nullptr, code, removal, messageAddress);
}

}  // namespace

TDesktopWindow::TDesktopWindow(const std::string& titleUtf8)
{
    TSearch search{Utf16(titleUtf8)};
    ::EnumWindows(MatchTitle, reinterpret_cast<LPARAM>(&search));
    window_ = search.Found;
}

std::string TDesktopWindow::Title() const
{
    std::wstring title(static_cast<std::size_t>(::GetWindowTextLengthW(AsWindow(window_))) + 1, L'\0');
    title.resize(
        static_cast<std::size_t>(::GetWindowTextW(AsWindow(window_), title.data(), static_cast<int>(title.size()))));
    return Utf8(title);
}

int TDesktopWindow::ClientWidth() const { return ClientRect(AsWindow(window_)).right; }
int TDesktopWindow::ClientHeight() const { return ClientRect(AsWindow(window_)).bottom; }

void TDesktopWindow::Photograph(Graphics::TBitmap& picture) const
{
    const int width = ClientWidth();
    const int height = ClientHeight();
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = width;
    // A negative height stores the top row first, so pixel x, y is at y * width + x. At 32 bits a
    // pixel the rows need no padding.
    format.bmiHeader.biHeight = -height;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HDC screen = ::GetDC(AsWindow(window_));
    const HDC memory = ::CreateCompatibleDC(screen);
    const HBITMAP copy = ::CreateDIBSection(memory, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!copy) throw std::runtime_error("no picture for a photograph of the window");
    // Kept to be selected back at the end, since a bitmap still selected into a device context
    // cannot be deleted.
    const HGDIOBJ original = ::SelectObject(memory, copy);
    ::BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
    ::GdiFlush();
    picture.SetSize(width, height);
    // GDI may batch its drawing, so the bits are read only after the GdiFlush above.
    const auto* const pixels = static_cast<const std::uint32_t*>(bits);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t pixel = pixels[y * width + x];
            // Swaps red and blue, as the bitmap holds 0x00RRGGBB: 0x00112233 becomes 0x00332211.
            picture.ScanLine(y)[x] = (pixel & 0xFF) << 16 | (pixel & 0xFF00) | ((pixel >> 16) & 0xFF);
        }
    ::SelectObject(memory, original);
    ::DeleteObject(copy);
    ::DeleteDC(memory);
    ::ReleaseDC(AsWindow(window_), screen);
}

void TDesktopWindow::ResizeClient(int width, int height) const
{
    const HWND window = AsWindow(window_);
    // Starts as the wanted client area and is grown by the frame, which makes left and top
    // negative; hence the subtractions below. With a frame of 8 on each side, a width of 300
    // becomes -8 to 308, so 316.
    RECT outer{0, 0, width, height};
    ::AdjustWindowRectEx(&outer, static_cast<DWORD>(::GetWindowLongW(window, GWL_STYLE)), FALSE,
                         static_cast<DWORD>(::GetWindowLongW(window, GWL_EXSTYLE)));
    ::SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TDesktopWindow::Type(wchar_t character) const { ::PostMessageW(AsWindow(window_), WM_CHAR, character, 1); }

// Posts the frame's command rather than WM_CLOSE, so that the window's default handling turns it
// into the close request, as with a real click.
void TDesktopWindow::PressCloseButton() const { ::PostMessageW(AsWindow(window_), WM_SYSCOMMAND, SC_CLOSE, 0); }

TDesktopMessageCounter::TDesktopMessageCounter()
    : hook_(::SetWindowsHookExW(WH_GETMESSAGE, CountMessage, nullptr, ::GetCurrentThreadId()))
{
    if (!hook_) throw std::runtime_error("no hook on the UI thread's messages");
    // The list outlives each counter, so the previous one's messages must go.
    counted.clear();
}

TDesktopMessageCounter::~TDesktopMessageCounter() { ::UnhookWindowsHookEx(static_cast<HHOOK>(hook_)); }

int TDesktopMessageCounter::Count() const { return static_cast<int>(counted.size()); }

std::string TDesktopMessageCounter::Describe() const
{
    std::string numbers;
    for (const UINT message : counted) numbers += (numbers.empty() ? "" : ", ") + std::to_string(message);
    return numbers.empty() ? "none" : numbers;
}

long long ThreadProcessorMilliseconds()
{
    FILETIME created, ended, kernel, user;
    ::GetThreadTimes(::GetCurrentThread(), &created, &ended, &kernel, &user);
    const auto hundredNanoseconds = [](const FILETIME& time) {
        // Widened before the shift, because the high half alone has only 32 bits.
        return static_cast<long long>(time.dwHighDateTime) << 32 | time.dwLowDateTime;
    };
    // The times are in units of 100 ns, 10000 to the millisecond, and the division rounds down:
    // 156250 gives 15.
    return (hundredNanoseconds(kernel) + hundredNanoseconds(user)) / 10000;
}

}  // namespace QvTest
