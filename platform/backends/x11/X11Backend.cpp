/*
 * Gives each form an X window and a picture to draw it in, and routes the display's events to the
 * right form. A composition waits in Composing until the server has read the picture, fills rows
 * with PutPixels and sends the area in Composed. HandleEvents drains the display's queue, and
 * Handle finds the surface by window id and lets it take read reports before anything else.
 * Surfaces use the backend's display even in their destructors, so the backend must outlive them.
 */
#include <quorventa/X11Backend.hpp>

#include <cstdint>
#include <unordered_map>

#include <quorventa/Messages.hpp>

#include "ComposedSurfaceInternal.hpp"
#include "X11DisplayInternal.hpp"

#include <X11/Xutil.h>

namespace X11 {

namespace {

using Classes::TRect;

class TX11Backend;

// A form's surface: it owns an X window and the picture shown in it, in the display's pixel format.
class TX11Window final : public Composition::TComposedSurface {
public:
    TX11Window(TX11Backend& backend, Windows::HWND handle);
    ~TX11Window() override;
    TX11Window(const TX11Window&) = delete;
    TX11Window& operator=(const TX11Window&) = delete;

    void SetCaption(const std::string& caption) override;

    // Desktop events.
    void Configured(int width, int height);
    using TComposedSurface::Exposed;
    // True when the event reports that the server has read a picture put from shared memory.
    bool TakeReadReport(const XEvent& event);
    void Typed(XKeyEvent& key);
    void CloseRequested();

protected:
    void Resized(int width, int height) override;
    void Shown(bool shown) override;
    void Composing() override;
    void PutPixels(int x, int y, const std::uint32_t* colors, int count) override;
    void Composed(const TRect& area) override;
    int PictureDrawn() const override;
    void TakePixels(int picture, int x, int y, std::uint32_t* colors, int count) const override;

private:
    TX11Backend& backend_;
    Window window_ = 0;
    // Up to two shared segments drawn in turn, or plain memory where none could be attached.
    TScreenImage screen_;
    // The size last asked of the desktop or reported by it. It starts at 1 x 1, as CreateWindow
    // makes the window.
    int shownWidth_ = 1;
    int shownHeight_ = 1;
};

class TX11Backend final : public Windows::TWindowBackend {
public:
    TX11Backend(const std::string& displayName, TImageTransfer transfer)
        : display_(displayName, transfer == TImageTransfer::SharedMemoryWhereOffered)
    {
    }

    const char* Name() const override { return "x11"; }
    std::unique_ptr<Windows::TWindowSurface> CreateSurface(Windows::HWND window, bool topLevel) override
    {
        if (!topLevel) return std::make_unique<Composition::TComposedSurface>(window, false);
        return std::make_unique<TX11Window>(*this, window);
    }
    int EventDescriptor() const override { return display_.Descriptor(); }
    void HandleEvents() override;

    TX11Display& Display() { return display_; }
    void AddTopLevel(Window window, TX11Window* surface) { topLevels_[window] = surface; }
    void RemoveTopLevel(Window window) { topLevels_.erase(window); }

private:
    void Handle(XEvent& event);

    TX11Display display_;
    // The surfaces are not owned: each adds itself when built and removes itself when destroyed.
    std::unordered_map<Window, TX11Window*> topLevels_;
};

TX11Window::TX11Window(TX11Backend& backend, Windows::HWND handle)
    : TComposedSurface(handle, true),
      backend_(backend),
      window_(backend_.Display().CreateWindow()),
      screen_(backend_.Display())
{
    backend_.AddTopLevel(window_, this);
}

TX11Window::~TX11Window()
{
    // Must run here, while this is still a whole TX11Window: once the base destructor starts,
    // virtual calls no longer reach the overrides above.
    TakeBackTree();
    // Events still queued for the window find no entry from here on, and Handle drops them.
    backend_.RemoveTopLevel(window_);
    backend_.Display().DestroyWindow(window_);
}

void TX11Window::Resized(int width, int height)
{
    // The picture is made anew even where the window already has the size, as after a resize by
    // the desktop; its old pixels are gone.
    screen_.SetSize(width, height);
    // X windows cannot have an empty side, so an empty form leaves its window at the last size.
    if (width > 0 && height > 0 && (width != shownWidth_ || height != shownHeight_)) {
        shownWidth_ = width;
        shownHeight_ = height;
        backend_.Display().Resize(window_, width, height);
    }
}

void TX11Window::Shown(bool shown) { backend_.Display().Show(window_, shown); }

void TX11Window::SetCaption(const std::string& caption) { backend_.Display().SetTitle(window_, caption); }

// The server may still be reading the segment drawn next; only the area composed is put, so its
// pixels elsewhere, however old, are never shown.
void TX11Window::Composing() { backend_.Display().AwaitReading(screen_); }

void TX11Window::PutPixels(int x, int y, const std::uint32_t* colors, int count)
{
    // The row belongs to the picture currently drawn, which changes after a put when there are two
    // segments; do not keep the pointer past Composed.
    backend_.Display().Format().FromColors(colors, screen_.Row(y) + x, count);
}

void TX11Window::Composed(const TRect& area) { backend_.Display().Put(window_, screen_, area); }

// Only the usual layout gives every byte back as it was.
int TX11Window::PictureDrawn() const
{
    return backend_.Display().Format().IsSwapped() ? screen_.DrawnPicture() : NoPicture;
}

void TX11Window::TakePixels(int picture, int x, int y, std::uint32_t* colors, int count) const
{
    // ToColors swaps red and blue whatever the format, so this holds only where PictureDrawn names
    // a picture. There the swap undoes itself: 0x00112233 is stored as 0x00332211 and read back as
    // 0x00112233.
    backend_.Display().Format().ToColors(screen_.PictureRow(picture, y) + x, colors, count);
}

void TX11Window::Configured(int width, int height)
{
    // Noted before the form hears of it: when the desktop makes the window 640 x 480 and the form
    // takes that size, Resized finds it already shown and sends no request back.
    shownWidth_ = width;
    shownHeight_ = height;
    DesktopResized(width, height);
}

bool TX11Window::TakeReadReport(const XEvent& event) { return backend_.Display().TakeReadReport(event, screen_); }

void TX11Window::Typed(XKeyEvent& key)
{
    char text[16];
    KeySym symbol = 0;
    // Keys without text, such as Shift, give length 0 and send nothing.
    const int length = XLookupString(&key, text, sizeof text, &symbol, nullptr);
    // A handler may free this surface; the handle stays safe to send to.
    const Windows::HWND handle = Handle();
    for (int i = 0; i < length; ++i)
        Windows::SendMessage(handle, Messages::WM_CHAR, static_cast<unsigned char>(text[i]));
}

void TX11Window::CloseRequested() { Windows::SendMessage(Handle(), Messages::WM_CLOSE); }

void TX11Backend::HandleEvents()
{
    // Runs until nothing is pending, including events that arrive meanwhile; a lost connection
    // leaves the loop as NextEvent's EDisplayError.
    XEvent event;
    while (display_.NextEvent(event)) Handle(event);
}

void TX11Backend::Handle(XEvent& event)
{
    // In a read report this field holds the drawable the picture was put to, so the same lookup
    // serves.
    const auto found = topLevels_.find(event.xany.window);
    if (found == topLevels_.end()) return;
    TX11Window& surface = *found->second;
    // The report's event number is known only once the display is open, so it cannot be a case
    // below.
    if (surface.TakeReadReport(event)) return;
    // A handler may free the surface, so nothing after its call may touch it.
    switch (event.type) {
    case ConfigureNotify:
        surface.Configured(event.xconfigure.width, event.xconfigure.height);
        break;
    case Expose:
        // The event gives a corner and a size, the rectangle takes edges: x 10 and width 30 become
        // left 10 and right 40.
        surface.Exposed(Classes::Rect(event.xexpose.x, event.xexpose.y, event.xexpose.x + event.xexpose.width,
                                      event.xexpose.y + event.xexpose.height));
        break;
    case KeyPress:
        surface.Typed(event.xkey);
        break;
    default:
        if (display_.IsCloseRequest(event)) surface.CloseRequested();
    }
}

}  // namespace

std::unique_ptr<Windows::TWindowBackend> CreateBackend(const std::string& displayName, TImageTransfer transfer)
{
    return std::make_unique<TX11Backend>(displayName, transfer);
}

}  // namespace X11
