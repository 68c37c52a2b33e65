// What a scroll step costs the UI thread on an X display: the window copied out of the strip,
// composed over the form in the display's pixel format and handed to the server, beside a bare
// transfer of as many bytes built the same way to a window of the bench's own. Runs where DISPLAY
// names a display that offers MIT-SHM (an Xvfb will do). A step waits for the server to have read the
// segment it draws into, put two steps before; the server's reading of a batch's last put is not
// waited for, which is at most a twentieth of a floor per step. The bench's window lies below the
// board's, where no window covers it: the server draws what is put into it, as it does the board's,
// and a put into a covered window would cost the server nothing.
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include <quorventa/Forms.hpp>
#include <quorventa/OffscreenBackend.hpp>
#include <quorventa/X11Backend.hpp>

#include "BesideFloor.hpp"
#include <quorventa/ledScroller.h>

// Last: Xlib's macros must not meet the layer's headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

namespace {

using QvBench::TArea;

// ledboard's default board: 96 columns of 9-pixel LEDs at a pitch of 10, 14 rows.
constexpr int BoardWidth = 960;
constexpr int BoardHeight = 140;

// A window of its own on a connection of its own, sent pictures as the backend sends them: two
// shared segments written in turn, each put reported read by a completion event, which the next
// write into that segment waits for, and no round trip per put. Each put first copies a window of
// pixels already in the server's format into its segment: the floor of a step that shows a window.
class TPipelinedSharedPut {
public:
    TPipelinedSharedPut(int top, int width, int height)
        : width_(width), height_(height), window_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    {
        // Pixels no cleared or covered window shows by chance.
        for (std::size_t i = 0; i < window_.size(); ++i) window_[i] = static_cast<std::uint32_t>(i * 2654435761u) >> 8;
        display_ = XOpenDisplay(nullptr);
        if (!display_ || !XShmQueryExtension(display_)) return;
        const int screen = DefaultScreen(display_);
        target_ = XCreateSimpleWindow(display_, RootWindow(display_, screen), 0, top, static_cast<unsigned>(width),
                                      static_cast<unsigned>(height), 0, 0, 0);
        XMapWindow(display_, target_);
        completion_ = XShmGetEventBase(display_) + ShmCompletion;
        for (TSegment& segment : segments_) Attach(segment);
        XSync(display_, False);
    }
    ~TPipelinedSharedPut()
    {
        if (!display_) return;
        for (TSegment& segment : segments_) Detach(segment);
        XCloseDisplay(display_);
    }
    TPipelinedSharedPut(const TPipelinedSharedPut&) = delete;
    TPipelinedSharedPut& operator=(const TPipelinedSharedPut&) = delete;

    bool Ready() const { return segments_[1].Image != nullptr; }
    // Whether a put reaches the screen whole, read back after a round trip; a window reaching past
    // the screen cannot be read, which counts as not shown.
    bool Shows()
    {
        (*this)();
        XSync(display_, False);
        const XErrorHandler previous = XSetErrorHandler(IgnoreError);
        XImage* const shown = XGetImage(display_, target_, 0, 0, static_cast<unsigned>(width_),
                                        static_cast<unsigned>(height_), AllPlanes, ZPixmap);
        XSetErrorHandler(previous);
        if (!shown) return false;
        bool same = true;
        for (int y = 0; y < height_ && same; ++y)
            for (int x = 0; x < width_ && same; ++x)
                same = (XGetPixel(shown, x, y) & 0xFFFFFF) == window_[static_cast<std::size_t>(y) * width_ + x];
        XDestroyImage(shown);
        return same;
    }
    void operator()()
    {
        TSegment& segment = segments_[drawn_];
        for (; segment.Unread > 0; --segment.Unread) {
            XEvent event;
            XIfEvent(display_, &event, IsCompletionOf, reinterpret_cast<XPointer>(&segment));
        }
        std::memcpy(segment.Info.shmaddr, window_.data(), window_.size() * sizeof window_[0]);
        benchmark::ClobberMemory();
        XShmPutImage(display_, target_, DefaultGC(display_, DefaultScreen(display_)), segment.Image, 0, 0, 0, 0,
                     static_cast<unsigned>(width_), static_cast<unsigned>(height_), True);
        ++segment.Unread;
        XFlush(display_);
        drawn_ = 1 - drawn_;
    }

private:
    struct TSegment {
        XShmSegmentInfo Info{};
        XImage* Image = nullptr;
        int Unread = 0;
        int Completion = 0;
    };

    static int IgnoreError(Display*, XErrorEvent*) { return 0; }
    static Bool IsCompletionOf(Display*, XEvent* event, XPointer wanted)
    {
        const auto& segment = *reinterpret_cast<const TSegment*>(wanted);
        return event->type == segment.Completion &&
               reinterpret_cast<const XShmCompletionEvent*>(event)->shmseg == segment.Info.shmseg;
    }

    void Attach(TSegment& segment)
    {
        const int screen = DefaultScreen(display_);
        segment.Image = XShmCreateImage(display_, DefaultVisual(display_, screen),
                                        static_cast<unsigned>(DefaultDepth(display_, screen)), ZPixmap, nullptr,
                                        &segment.Info, static_cast<unsigned>(width_), static_cast<unsigned>(height_));
        const auto bytes = static_cast<std::size_t>(segment.Image->bytes_per_line) * static_cast<std::size_t>(height_);
        segment.Info.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        segment.Info.shmaddr = segment.Image->data = static_cast<char*>(shmat(segment.Info.shmid, nullptr, 0));
        shmctl(segment.Info.shmid, IPC_RMID, nullptr);
        segment.Info.readOnly = False;
        segment.Completion = completion_;
        XShmAttach(display_, &segment.Info);
    }
    void Detach(TSegment& segment)
    {
        if (!segment.Image) return;
        XShmDetach(display_, &segment.Info);
        shmdt(segment.Info.shmaddr);
        segment.Image->data = nullptr;
        XDestroyImage(segment.Image);
    }

    int width_;
    int height_;
    std::vector<std::uint32_t> window_;
    Display* display_ = nullptr;
    Window target_ = 0;
    int completion_ = 0;
    TSegment segments_[2];
    int drawn_ = 0;
};

void BM_StepOnX11(benchmark::State& state)
{
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no X display: DISPLAY is not set");
        return;
    }
    // One connection for every run: an X server resets when its last client leaves, and may then
    // refuse the next run's connections.
    static TPipelinedSharedPut floor(BoardHeight, BoardWidth, BoardHeight);
    if (!floor.Ready()) {
        state.SkipWithError("the X display offers no MIT-SHM");
        return;
    }
    Windows::SetWindowBackend(X11::CreateBackend());
    bool floorShows = false;
    {
        Forms::TForm form(nullptr);
        form.SetBounds(0, 0, BoardWidth, BoardHeight);
        auto* board = new Ledscroller::TLedScroller(&form);
        board->SetParent(&form);
        board->SetAlign(Controls::alClient);
        board->SetScrolled(true);
        board->SetText("Quorventa LED board 0123456789 scrolling");
        Forms::Application->ProcessMessages();
        floorShows = floor.Shows();
        const int positions = std::min(200, board->GetLastPosition() + 1);
        if (floorShows)
            QvBench::RunBesideFloor(
                state, 20, TArea{0, 0, BoardWidth, BoardHeight}.Bytes(),
                [&] {
                    board->SetPosition((board->GetPosition() + 1) % positions);
                    Forms::Application->ProcessMessages();
                },
                floor);
    }
    Forms::Application->ProcessMessages();
    Windows::SetWindowBackend(Offscreen::CreateBackend());
    if (!floorShows) {
        state.SkipWithError("the floor's window below the board does not show its pictures whole");
        return;
    }
    state.counters["goal"] = 1.2;
    state.SetLabel("960x140 board; floor a pipelined XShmPutImage of a window copied into one of two segments");
}
// Its figure is the median of its runs, as the machine's load moves both the step and the floor.
BENCHMARK(BM_StepOnX11)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(50)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace
