#include "X11DisplayInternal.hpp"

#include "vcl35/Sysutils/VectorSetsInternal.hpp"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <string>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

// Xlib reports errors to one handler for the whole process; this one notes that the request being
// checked failed.
bool requestFailed = false;
int NoteFailure(Display*, XErrorEvent*)
{
    requestFailed = true;
    return 0;
}

// Xlib's default handler writes lines of its own when a connection breaks; the loss is reported
// once, by the display's exception.
int IgnoreBrokenConnection(Display*) { return 0; }

// XCheckIfEvent's test for the report that the server has read a put from an image's segment.
struct TReadReportOf {
    int Type;
    ShmSeg Segment;
};

Bool IsReadReportOf(Display*, XEvent* event, XPointer report)
{
    const auto& wanted = *reinterpret_cast<const TReadReportOf*>(report);
    return event->type == wanted.Type && reinterpret_cast<const XShmCompletionEvent*>(event)->shmseg == wanted.Segment;
}

// As the X toolkits name a program's windows, so that desktops can name and group them: the
// instance from $RESOURCE_NAME or the program's file name, the class the same capitalized.
void SetClassHint(Display* display, Window window)
{
    const char* const resourceName = std::getenv("RESOURCE_NAME");
    std::string instance = resourceName && *resourceName ? resourceName : program_invocation_short_name;
    std::string windowClass = instance;
    if (!windowClass.empty()) windowClass[0] = Sysutils::AsciiUpper(windowClass[0]);
    XClassHint hint{instance.data(), windowClass.data()};
    XSetClassHint(display, window, &hint);
}

// Red and blue change places, the other bytes stay; both ways between the layer's pixels and the
// usual layout, 0x00RRGGBB.
void SwapRedAndBlueBytes(const std::uint32_t* __restrict from, std::uint32_t* __restrict to, int count)
{
    for (int i = 0; i < count; ++i) to[i] = (from[i] & 0xFF00FF00) | (from[i] & 0xFF) << 16 | ((from[i] >> 16) & 0xFF);
}

#if defined(__x86_64__)
// Where the processor has AVX2 and QV_DISABLE does not name "avx2"; the loop above is the
// reference, and `make test-portable` photographs the windows with it alone. The pixels are
// stored past the cache: the lines of a shared image were last read by the server,
// on another core, and a plain store would first fetch each back. The stores are not fenced
// here, as a fence per row waits for every row to reach memory: FenceStreamedStores does, once
// before anyone else reads them.
[[gnu::target("avx2")]] void SwapRedAndBlueAvx2(const std::uint32_t* __restrict from, std::uint32_t* __restrict to,
                                                int count)
{
    const int unaligned = static_cast<int>((32 - reinterpret_cast<std::uintptr_t>(to) % 32) % 32 / 4);
    int i = std::min(count, unaligned);
    SwapRedAndBlueBytes(from, to, i);
    const __m256i order = _mm256_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15, 2, 1, 0, 3, 6, 5, 4, 7,
                                           10, 9, 8, 11, 14, 13, 12, 15);
    for (; i + 8 <= count; i += 8)
        _mm256_stream_si256(reinterpret_cast<__m256i*>(to + i),
                            _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i)), order));
    SwapRedAndBlueBytes(from + i, to + i, count - i);
}
#endif

void FenceStreamedStores()
{
#if defined(__x86_64__)
    _mm_sfence();
#endif
}

void SwapRedAndBlue(const std::uint32_t* __restrict from, std::uint32_t* __restrict to, int count)
{
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2") && !Sysutils::Detail::VectorSetDisabled("avx2");
    if (avx2) {
        SwapRedAndBlueAvx2(from, to, count);
        return;
    }
#endif
    SwapRedAndBlueBytes(from, to, count);
}

}  // namespace

void TPixelFormat::FromColors(const std::uint32_t* __restrict from, std::uint32_t* __restrict to, int count) const
{
    if (IsSwapped()) {
        SwapRedAndBlue(from, to, count);
        return;
    }
    for (int i = 0; i < count; ++i) to[i] = FromColor(from[i]);
}

void TPixelFormat::ToColors(const std::uint32_t* __restrict from, std::uint32_t* __restrict to, int count) const
{
    SwapRedAndBlue(from, to, count);
    FenceStreamedStores();
}

TScreenImage::~TScreenImage() { Release(); }

void TScreenImage::SetSize(int width, int height)
{
    Release();
    while (segments_ < 2 && display_.AttachShared(shared_[segments_], width, height)) ++segments_;
    if (segments_ == 0) {
        ownPixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
        pixels_ = ownPixels_.data();
    } else {
        pixels_ = reinterpret_cast<std::uint32_t*>(Drawn().Segment.shmaddr);
    }
    width_ = width;
    height_ = height;
}

// A segment's pixels stay the server's to read until it reports them read; detaching is a request
// it takes after the puts before it, so the memory is not let go under it.
void TScreenImage::Release()
{
    for (TSharedPicture& picture : shared_) display_.DetachShared(picture);
    segments_ = drawn_ = 0;
    ownPixels_ = {};
    pixels_ = nullptr;
    width_ = height_ = 0;
}

const std::uint32_t* TScreenImage::PictureRow(int picture, int y) const
{
    const auto* const bits =
        segments_ > 0 ? reinterpret_cast<const std::uint32_t*>(shared_[picture].Segment.shmaddr) : ownPixels_.data();
    return bits + static_cast<std::ptrdiff_t>(y) * width_;
}

void TScreenImage::TurnOver()
{
    if (segments_ < 2) return;
    drawn_ = 1 - drawn_;
    pixels_ = reinterpret_cast<std::uint32_t*>(Drawn().Segment.shmaddr);
}

TX11Display::TX11Display(const std::string& name, bool shareMemory) : description_(DescribeDisplay(name))
{
    display_ = XOpenDisplay(name.empty() ? nullptr : name.c_str());
    if (!display_) throw Sysutils::EDisplayError(description_ + " cannot be opened");
    // Without an exit handler of its own, Xlib ends the process when the connection breaks.
    XSetIOErrorHandler(IgnoreBrokenConnection);
    XSetIOErrorExitHandler(display_, NoteLoss, this);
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
        throw Sysutils::EDisplayError(
            description_ + ": its default visual has no 8-bit red, green and blue channels in 32-bit pixels");
    }
    protocols_ = XInternAtom(display_, "WM_PROTOCOLS", False);
    deleteWindow_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
    netWmName_ = XInternAtom(display_, "_NET_WM_NAME", False);
    utf8String_ = XInternAtom(display_, "UTF8_STRING", False);
    shareMemory_ = shareMemory && XShmQueryExtension(display_);
    readReport_ = shareMemory_ ? XShmGetEventBase(display_) + ShmCompletion : -1;
}

TX11Display::~TX11Display() { XCloseDisplay(display_); }

void TX11Display::NoteLoss(Display*, void* lostDisplay) { static_cast<TX11Display*>(lostDisplay)->lost_ = true; }

void TX11Display::ThrowIfLost() const
{
    if (lost_) throw Sysutils::EDisplayError("the " + description_ + " went away");
}

void TX11Display::AwaitInput() const
{
    pollfd connection{Descriptor(), POLLIN, 0};
    while (::poll(&connection, 1, -1) < 0 && errno == EINTR) {
    }
}

Window TX11Display::CreateWindow()
{
    ThrowIfLost();
    const int screen = DefaultScreen(display_);
    const Window window = XCreateSimpleWindow(display_, RootWindow(display_, screen), 0, 0, 1, 1, 0,
                                              BlackPixel(display_, screen), BlackPixel(display_, screen));
    XSelectInput(display_, window, ExposureMask | StructureNotifyMask | KeyPressMask);
    XSetWMProtocols(display_, window, &deleteWindow_, 1);
    SetClassHint(display_, window);
    return window;
}

void TX11Display::DestroyWindow(Window window)
{
    if (!lost_) XDestroyWindow(display_, window);
}

void TX11Display::SetTitle(Window window, const std::string& utf8)
{
    if (lost_) return;
    const auto* const bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    const int length = static_cast<int>(utf8.size());
    for (const Atom property : {static_cast<Atom>(XA_WM_NAME), netWmName_})
        XChangeProperty(display_, window, property, utf8String_, 8, PropModeReplace, bytes, length);
}

void TX11Display::Resize(Window window, int width, int height)
{
    if (lost_) return;
    XResizeWindow(display_, window, static_cast<unsigned>(Side(width)), static_cast<unsigned>(Side(height)));
}

void TX11Display::Show(Window window, bool shown)
{
    if (lost_) return;
    if (shown)
        XMapWindow(display_, window);
    else
        XUnmapWindow(display_, window);
}

void TX11Display::Put(Window window, TScreenImage& image, const Classes::TRect& area)
{
    const int right = std::min(area.Right, MaxSide);
    const int bottom = std::min(area.Bottom, MaxSide);
    if (lost_ || right <= area.Left || bottom <= area.Top) return;
    FenceStreamedStores();
    const auto width = static_cast<unsigned>(right - area.Left);
    const auto height = static_cast<unsigned>(bottom - area.Top);
    GC const context = DefaultGC(display_, DefaultScreen(display_));
    if (image.segments_ > 0) {
        // The server reports when it has read the pixels, which are not written again before.
        TScreenImage::TSharedPicture& shared = image.Drawn();
        XShmPutImage(display_, window, context, shared.Image, area.Left, area.Top, area.Left, area.Top, width, height,
                     True);
        ++shared.Unread;
        image.TurnOver();
        return;
    }
    XImage* const picture = XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0,
                                         reinterpret_cast<char*>(image.pixels_), static_cast<unsigned>(image.width_),
                                         static_cast<unsigned>(image.height_), 32, image.width_ * 4);
    if (!picture)
        throw Sysutils::EOutOfResources("X image of " + std::to_string(image.width_) + " x " +
                                        std::to_string(image.height_) + " pixels");
    // The pixels are in this machine's byte order; Xlib swaps them for a server that differs.
    picture->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    XPutImage(display_, window, context, picture, area.Left, area.Top, area.Left, area.Top, width, height);
    // The pixels are the image's owner's, not Xlib's.
    picture->data = nullptr;
    XDestroyImage(picture);
}

void TX11Display::AwaitReading(TScreenImage& image)
{
    if (image.segments_ == 0) return;
    TScreenImage::TSharedPicture& shared = image.Drawn();
    TReadReportOf report{readReport_, shared.Segment.shmseg};
    // Not XIfEvent, which never returns once the connection is lost. A server that went away reads
    // nothing more; the loss is raised where events are read, as this may run while windows go.
    for (; shared.Unread > 0 && !lost_; --shared.Unread) {
        XEvent event;
        while (!XCheckIfEvent(display_, &event, IsReadReportOf, reinterpret_cast<XPointer>(&report)) && !lost_)
            AwaitInput();
    }
}

// A report for a segment the image no longer has counts for nothing.
bool TX11Display::TakeReadReport(const XEvent& event, TScreenImage& image) const
{
    if (event.type != readReport_) return false;
    const ShmSeg segment = reinterpret_cast<const XShmCompletionEvent&>(event).shmseg;
    for (int i = 0; i < image.segments_; ++i) {
        TScreenImage::TSharedPicture& shared = image.shared_[i];
        if (shared.Segment.shmseg == segment && shared.Unread > 0) --shared.Unread;
    }
    return true;
}

// The segment is marked for removal as soon as it is attached, so that it goes with its last user
// even if this process ends without detaching it. A server that cannot attach it (one on another
// machine) is sent pictures through the connection from then on.
bool TX11Display::AttachShared(TScreenImage::TSharedPicture& shared, int width, int height)
{
    if (lost_ || !shareMemory_ || width <= 0 || height <= 0) return false;
    XShmSegmentInfo& segment = shared.Segment;
    XImage* const picture = XShmCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, nullptr,
                                            &segment, static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (!picture) return false;
    const auto destroy = [&] {
        picture->data = nullptr;
        XDestroyImage(picture);
        segment = {};
    };
    if (picture->bytes_per_line != width * 4) {
        destroy();
        return false;
    }
    segment.shmid = ::shmget(IPC_PRIVATE, static_cast<std::size_t>(picture->bytes_per_line) * height, IPC_CREAT | 0600);
    if (segment.shmid < 0) {
        destroy();
        return false;
    }
    void* const address = ::shmat(segment.shmid, nullptr, 0);
    ::shmctl(segment.shmid, IPC_RMID, nullptr);
    if (address == reinterpret_cast<void*>(-1)) {
        destroy();
        return false;
    }
    segment.shmaddr = picture->data = static_cast<char*>(address);
    segment.readOnly = False;
    requestFailed = false;
    const XErrorHandler previous = XSetErrorHandler(NoteFailure);
    XShmAttach(display_, &segment);
    XSync(display_, False);
    XSetErrorHandler(previous);
    if (requestFailed) {
        ::shmdt(address);
        destroy();
        shareMemory_ = false;
        return false;
    }
    shared.Image = picture;
    return true;
}

void TX11Display::DetachShared(TScreenImage::TSharedPicture& shared)
{
    if (!shared.Image) return;
    if (!lost_) XShmDetach(display_, &shared.Segment);
    ::shmdt(shared.Segment.shmaddr);
    shared.Image->data = nullptr;
    XDestroyImage(shared.Image);
    shared = {};
}

bool TX11Display::NextEvent(XEvent& event)
{
    if (!lost_ && XPending(display_) > 0) {
        XNextEvent(display_, &event);
        return true;
    }
    ThrowIfLost();
    return false;
}

bool TX11Display::IsCloseRequest(const XEvent& event) const
{
    return event.type == ClientMessage && event.xclient.message_type == protocols_ &&
           static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow_;
}

}  // namespace X11
