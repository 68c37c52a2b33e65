// Internal to the X11 backend; not installed.
#pragma once
// The connection to an X display and the few Xlib requests the backend makes, so that the window
// model above it deals in the layer's pixels and rectangles only.
#include <cstdint>
#include <string>
#include <vector>

#include <quorventa/Graphics.hpp>

// Last: Xlib's macros (None, True, Bool...) must not meet the layer's headers.
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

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
    // Into a picture of a TScreenImage: the stores may still be on their way to memory, and
    // TX11Display::Put sees them there before the server reads the picture.
    void FromColors(const std::uint32_t* __restrict from, std::uint32_t* __restrict to, int count) const;
    // The usual layout, 0x00RRGGBB, the layer's with red and blue swapped: FromColors keeps every
    // byte, and ToColors gives the layer's pixels back.
    bool IsSwapped() const { return RedShift == 16 && GreenShift == 8 && BlueShift == 0; }
    void ToColors(const std::uint32_t* __restrict from, std::uint32_t* __restrict to, int count) const;
};

class TX11Display;

// One top-level window's picture in the display's pixel format. Where the display shares memory
// with this process (MIT-SHM), the pixels lie in two segments the server reads them from itself,
// written in turn, so that one is drawn while the server still reads what was put from the other;
// a segment must not be written while the server may still be reading it. Elsewhere the pixels
// travel through the connection.
class TScreenImage {
public:
    explicit TScreenImage(TX11Display& display) : display_(display) {}
    ~TScreenImage();
    TScreenImage(const TScreenImage&) = delete;
    TScreenImage& operator=(const TScreenImage&) = delete;

    // The pixels afterwards are undefined.
    void SetSize(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }
    std::uint32_t* Row(int y) { return pixels_ + static_cast<std::ptrdiff_t>(y) * width_; }
    // The pictures are numbered from 0: the one drawn now, and a row of any one.
    int DrawnPicture() const { return drawn_; }
    const std::uint32_t* PictureRow(int picture, int y) const;

private:
    friend class TX11Display;
    struct TSharedPicture {
        XShmSegmentInfo Segment{};
        XImage* Image = nullptr;
        // Puts from the segment that the server has not reported read.
        int Unread = 0;
    };

    void Release();
    TSharedPicture& Drawn() { return shared_[drawn_]; }
    // After a put from the segment drawn, the other one is drawn next.
    void TurnOver();

    TX11Display& display_;
    int width_ = 0;
    int height_ = 0;
    std::uint32_t* pixels_ = nullptr;
    std::vector<std::uint32_t> ownPixels_;
    // The segments attached, none, one or two, and the one being drawn.
    TSharedPicture shared_[2];
    int segments_ = 0;
    int drawn_ = 0;
};

// Once the connection is lost (the server ended), requests are dropped, so that windows and
// pictures can still be freed, and the calls that read from the server raise EDisplayError
// saying that the display went away.
class TX11Display {
public:
    // Raises EDisplayError naming the display. Pictures go through shared memory where the server
    // offers it and sharing is asked for.
    TX11Display(const std::string& name, bool shareMemory);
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
    // Returns once the server has read every put from the segment drawn, so that it can be written,
    // or has gone away.
    void AwaitReading(TScreenImage& image);

    // False when no event is left, in Xlib's buffer or on the connection; EDisplayError once the
    // connection is lost.
    bool NextEvent(XEvent& event);
    bool IsCloseRequest(const XEvent& event) const;
    // A put from a shared image has been read; true when the event is that report.
    bool TakeReadReport(const XEvent& event, TScreenImage& image) const;

private:
    friend class TScreenImage;
    static void NoteLoss(Display* display, void* lostDisplay);
    void ThrowIfLost() const;
    // Blocks until the server sends something or the connection ends.
    void AwaitInput() const;
    // False when this display cannot share a segment of that size; the picture is then left without one.
    bool AttachShared(TScreenImage::TSharedPicture& picture, int width, int height);
    void DetachShared(TScreenImage::TSharedPicture& picture);

    Display* display_ = nullptr;
    std::string description_;
    bool lost_ = false;
    Visual* visual_ = nullptr;
    int depth_ = 0;
    TPixelFormat format_;
    Atom protocols_ = 0;
    Atom deleteWindow_ = 0;
    Atom netWmName_ = 0;
    Atom utf8String_ = 0;
    bool shareMemory_ = false;
    int readReport_ = 0;
};

}  // namespace X11
