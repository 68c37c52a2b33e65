#pragma once
// The connection to an X display and the few Xlib requests the backend makes, so that the window
// model above it deals in the layer's pixels and rectangles only.
#include <cstdint>
#include <string>
#include <vector>

#include <quorventa/Graphics.hpp>

// Last: Xlib's macros (None, True, Bool...) must not meet the layer's headers.
#include <X11/Xlib.h>

namespace X11 {

// Where the display's true-colour pixels keep their 8-bit channels.
struct TPixelFormat {
    int RedShift = 16;
    int GreenShift = 8;
    int BlueShift = 0;

    // From the layer's 0x00BBGGRR.
    std::uint32_t FromColor(std::uint32_t pixel) const
    {
        return (pixel & 0xFF) << RedShift | ((pixel >> 8) & 0xFF) << GreenShift | ((pixel >> 16) & 0xFF) << BlueShift;
    }
    void FromColors(const std::uint32_t* from, std::uint32_t* to, int count) const;
};

// One top-level window's picture in the display's pixel format.
struct TScreenImage {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Pixels;

    void SetSize(int width, int height);
    std::uint32_t* Row(int y) { return Pixels.data() + static_cast<std::ptrdiff_t>(y) * Width; }
};

class TX11Display {
public:
    // Raises EDisplayError naming the display.
    explicit TX11Display(const std::string& name);
    ~TX11Display();
    TX11Display(const TX11Display&) = delete;
    TX11Display& operator=(const TX11Display&) = delete;

    const TPixelFormat& Format() const { return format_; }
    int Descriptor() const { return ConnectionNumber(display_); }

    // An unmapped window that reports exposes, structure changes, keys and the close button.
    Window CreateWindow();
    void DestroyWindow(Window window);
    void SetTitle(Window window, const std::string& utf8);
    void Resize(Window window, int width, int height);
    void Show(Window window, bool shown);
    // Sends the area of the image to the window; the next event read flushes it.
    void Put(Window window, TScreenImage& image, const Classes::TRect& area);

    // False when no event is left, in Xlib's buffer or on the connection.
    bool NextEvent(XEvent& event);
    bool IsCloseRequest(const XEvent& event) const;

private:
    Display* display_ = nullptr;
    Visual* visual_ = nullptr;
    int depth_ = 0;
    TPixelFormat format_;
    Atom protocols_ = 0;
    Atom deleteWindow_ = 0;
    Atom netWmName_ = 0;
    Atom utf8String_ = 0;
};

}  // namespace X11
