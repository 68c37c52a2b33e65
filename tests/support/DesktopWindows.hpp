#pragma once
// The desktop system's own windows as tests of the Win32 backend see them: found by their title,
// their client area photographed, sent what the desktop would send, and the messages the desktop
// hands the UI thread counted. Win32 only.
#include <string>

#include <quorventa/Graphics.hpp>

namespace QvTest {

// A top-level window of this process, found by its exact title; empty when there is none.
class TDesktopWindow {
public:
    explicit TDesktopWindow(const std::string& titleUtf8);

    bool Exists() const { return window_ != nullptr; }
    std::string Title() const;
    // The client area's size.
    int ClientWidth() const;
    int ClientHeight() const;
    // The client area as the desktop shows it, in 0x00BBGGRR pixels.
    void Photograph(Graphics::TBitmap& picture) const;
    // As a user does it, by the window's frame: the client area takes the size.
    void ResizeClient(int width, int height) const;
    // What the keyboard sends for a typed UTF-16 character, and the close button's command.
    void Type(wchar_t character) const;
    void PressCloseButton() const;

private:
    void* window_ = nullptr;
};

// Counts, while it lives, the messages the UI thread takes from its system message queue other
// than the paints that its own windows' invalidations bring.
class TDesktopMessageCounter {
public:
    // On the UI thread.
    TDesktopMessageCounter();
    ~TDesktopMessageCounter();
    TDesktopMessageCounter(const TDesktopMessageCounter&) = delete;
    TDesktopMessageCounter& operator=(const TDesktopMessageCounter&) = delete;

    int Count() const;
    // The numbers of the messages counted, for a failure's message.
    std::string Describe() const;

private:
    void* hook_ = nullptr;
};

// The processor time the calling thread has used so far, in milliseconds.
long long ThreadProcessorMilliseconds();

}  // namespace QvTest
