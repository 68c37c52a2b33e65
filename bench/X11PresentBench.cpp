// What a scroll step costs the UI thread on an X display: the window copied out of the strip,
// composed over the form in the display's pixel format and handed to the server, beside a bare
// XShmPutImage + XSync of as many bytes from a window of the bench's own. Runs where DISPLAY names
// a display that offers MIT-SHM (an Xvfb will do). A step waits for the server to have read the
// segment it draws into, put two steps before; the server's reading of a batch's last put is not
// waited for, which is at most a twentieth of a floor per step.
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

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

// A window of its own on a connection of its own, and a shared picture of its size: the floor of
// sending a picture that is already in the server's format and memory.
class TBareSharedPut {
public:
    TBareSharedPut(int width, int height) : width_(width), height_(height)
    {
        display_ = XOpenDisplay(nullptr);
        if (!display_ || !XShmQueryExtension(display_)) return;
        const int screen = DefaultScreen(display_);
        window_ = XCreateSimpleWindow(display_, RootWindow(display_, screen), 0, 0, static_cast<unsigned>(width),
                                      static_cast<unsigned>(height), 0, 0, 0);
        XMapWindow(display_, window_);
        image_ = XShmCreateImage(display_, DefaultVisual(display_, screen),
                                 static_cast<unsigned>(DefaultDepth(display_, screen)), ZPixmap, nullptr, &segment_,
                                 static_cast<unsigned>(width), static_cast<unsigned>(height));
        const auto bytes = static_cast<std::size_t>(image_->bytes_per_line) * static_cast<std::size_t>(height);
        segment_.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        segment_.shmaddr = image_->data = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
        shmctl(segment_.shmid, IPC_RMID, nullptr);
        segment_.readOnly = False;
        XShmAttach(display_, &segment_);
        XSync(display_, False);
    }
    ~TBareSharedPut()
    {
        if (!display_) return;
        if (image_) {
            XShmDetach(display_, &segment_);
            shmdt(segment_.shmaddr);
            image_->data = nullptr;
            XDestroyImage(image_);
        }
        XCloseDisplay(display_);
    }
    TBareSharedPut(const TBareSharedPut&) = delete;
    TBareSharedPut& operator=(const TBareSharedPut&) = delete;

    bool Ready() const { return image_ != nullptr; }
    void operator()()
    {
        XShmPutImage(display_, window_, DefaultGC(display_, DefaultScreen(display_)), image_, 0, 0, 0, 0,
                     static_cast<unsigned>(width_), static_cast<unsigned>(height_), False);
        XSync(display_, False);
    }

private:
    int width_;
    int height_;
    Display* display_ = nullptr;
    Window window_ = 0;
    XShmSegmentInfo segment_{};
    XImage* image_ = nullptr;
};

void BM_StepOnX11(benchmark::State& state)
{
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no X display: DISPLAY is not set");
        return;
    }
    TBareSharedPut floor(BoardWidth, BoardHeight);
    if (!floor.Ready()) {
        state.SkipWithError("the X display offers no MIT-SHM");
        return;
    }
    Windows::SetWindowBackend(X11::CreateBackend());
    {
        Forms::TForm form(nullptr);
        form.SetBounds(0, 0, BoardWidth, BoardHeight);
        auto* board = new Ledscroller::TLedScroller(&form);
        board->SetParent(&form);
        board->SetAlign(Controls::alClient);
        board->SetScrolled(true);
        board->SetText("Quorventa LED board 0123456789 scrolling");
        Forms::Application->ProcessMessages();
        const int positions = std::min(200, board->GetLastPosition() + 1);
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
    state.counters["goal"] = 1.5;
    state.SetLabel("960x140 board; floor a bare XShmPutImage + XSync of as many bytes");
}
BENCHMARK(BM_StepOnX11)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
