#include "X11Display.hpp"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <bit>

#include "XrgbPixels.hpp"

namespace X11 {

namespace {

// Window sides travel as 16-bit numbers; larger forms are shown cut.
constexpr int MaxSide = 32767;

std::string DescribeDisplay(const std::string& name)
{
    const char* const resolved = XDisplayName(name.empty() ? nullptr : name.c_str());
    return resolved && *resolved ? "X display " + Sysutils::Quoted(resolved) : "X display ($DISPLAY is not set)";
}

// The shift of an 8-bit channel mask; -1 for any other mask.
int ChannelShift(unsigned long mask)
{
    if (mask == 0) return -1;
    const int shift = std::countr_zero(mask);
    return (mask >> shift) == 0xFF ? shift : -1;
}

int Side(int side) { return std::clamp(side, 1, MaxSide); }

}  // namespace

void TPixelFormat::FromColors(const std::uint32_t* from, std::uint32_t* to, int count) const
{
    if (RedShift == 16 && GreenShift == 8 && BlueShift == 0) {
        Composition::ToXrgb(from, to, count);
        return;
    }
    for (int i = 0; i < count; ++i) to[i] = FromColor(from[i]);
}

void TScreenImage::SetSize(int width, int height)
{
    Width = width;
    Height = height;
    Pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
}

TX11Display::TX11Display(const std::string& name)
{
    display_ = XOpenDisplay(name.empty() ? nullptr : name.c_str());
    if (!display_) throw Sysutils::EDisplayError(DescribeDisplay(name) + " cannot be opened");
    const int screen = DefaultScreen(display_);
    visual_ = DefaultVisual(display_, screen);
    depth_ = DefaultDepth(display_, screen);
    format_ = {ChannelShift(visual_->red_mask), ChannelShift(visual_->green_mask), ChannelShift(visual_->blue_mask)};
    int formats = 0;
    XPixmapFormatValues* const values = XListPixmapFormats(display_, &formats);
    const bool fourBytes = std::any_of(values, values + formats, [this](const XPixmapFormatValues& value) {
        return value.depth == depth_ && value.bits_per_pixel == 32;
    });
    XFree(values);
    if (visual_->c_class != TrueColor || !fourBytes || format_.RedShift < 0 || format_.GreenShift < 0 ||
        format_.BlueShift < 0) {
        XCloseDisplay(display_);
        throw Sysutils::EDisplayError(DescribeDisplay(name) +
                                      ": its default visual has no 8-bit red, green and blue channels in 32-bit pixels");
    }
    protocols_ = XInternAtom(display_, "WM_PROTOCOLS", False);
    deleteWindow_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
    netWmName_ = XInternAtom(display_, "_NET_WM_NAME", False);
    utf8String_ = XInternAtom(display_, "UTF8_STRING", False);
}

TX11Display::~TX11Display() { XCloseDisplay(display_); }

Window TX11Display::CreateWindow()
{
    const int screen = DefaultScreen(display_);
    const Window window =
        XCreateSimpleWindow(display_, RootWindow(display_, screen), 0, 0, 1, 1, 0, BlackPixel(display_, screen),
                            BlackPixel(display_, screen));
    XSelectInput(display_, window, ExposureMask | StructureNotifyMask | KeyPressMask);
    XSetWMProtocols(display_, window, &deleteWindow_, 1);
    return window;
}

void TX11Display::DestroyWindow(Window window) { XDestroyWindow(display_, window); }

void TX11Display::SetTitle(Window window, const std::string& utf8)
{
    const auto* const bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    const int length = static_cast<int>(utf8.size());
    for (const Atom property : {static_cast<Atom>(XA_WM_NAME), netWmName_})
        XChangeProperty(display_, window, property, utf8String_, 8, PropModeReplace, bytes, length);
}

void TX11Display::Resize(Window window, int width, int height)
{
    XResizeWindow(display_, window, static_cast<unsigned>(Side(width)), static_cast<unsigned>(Side(height)));
}

void TX11Display::Show(Window window, bool shown)
{
    if (shown)
        XMapWindow(display_, window);
    else
        XUnmapWindow(display_, window);
}

void TX11Display::Put(Window window, TScreenImage& image, const Classes::TRect& area)
{
    XImage* const picture =
        XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0,
                     reinterpret_cast<char*>(image.Pixels.data()), static_cast<unsigned>(image.Width),
                     static_cast<unsigned>(image.Height), 32, image.Width * 4);
    if (!picture) throw Sysutils::EOutOfResources("X image of " + std::to_string(image.Width) + " x " +
                                                  std::to_string(image.Height) + " pixels");
    // The pixels are in this machine's byte order; Xlib swaps them for a server that differs.
    picture->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    const int right = std::min(area.Right, MaxSide);
    const int bottom = std::min(area.Bottom, MaxSide);
    if (right > area.Left && bottom > area.Top)
        XPutImage(display_, window, DefaultGC(display_, DefaultScreen(display_)), picture, area.Left, area.Top,
                  area.Left, area.Top, static_cast<unsigned>(right - area.Left),
                  static_cast<unsigned>(bottom - area.Top));
    // The pixels are the image's owner's, not Xlib's.
    picture->data = nullptr;
    XDestroyImage(picture);
}

bool TX11Display::NextEvent(XEvent& event)
{
    if (XPending(display_) == 0) return false;
    XNextEvent(display_, &event);
    return true;
}

bool TX11Display::IsCloseRequest(const XEvent& event) const
{
    return event.type == ClientMessage && event.xclient.message_type == protocols_ &&
           static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow_;
}

}  // namespace X11
