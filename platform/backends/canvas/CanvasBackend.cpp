#include <quorventa/CanvasBackend.hpp>

#include <emscripten/emscripten.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include <quorventa/Messages.hpp>
#include <quorventa/Sysutils.hpp>
#include <quorventa/System.hpp>

#include "ComposedSurfaceInternal.hpp"

namespace Canvas {

// A form's picture as the page's thread reads it: RGBA bytes, as ImageData holds them, which the
// page copies under the mutex when Changed says it should. Once its form is gone the picture is
// the page's, which frees it after forgetting it.
struct TPicture {
    std::mutex Mutex;
    std::vector<std::uint32_t> Rgba;
    int Width = 0;
    int Height = 0;
    std::atomic<bool> Changed{false};
};

}  // namespace Canvas

// The page's side (CanvasPage.js). Each runs on the page's thread, in the order they were called,
// without the caller waiting for it.
extern "C" {
void qv_canvas_adopt(Windows::HWND window, Canvas::TPicture* picture);
void qv_canvas_show(Canvas::TPicture* picture, int shown);
// Frees the text.
void qv_canvas_caption(Canvas::TPicture* picture, char* utf8);
// The page forgets the picture, then frees it.
void qv_canvas_release(Canvas::TPicture* picture);
}

namespace Canvas {

namespace {

using Classes::TRect;

// The layer's 0x00BBGGRR is RGBA in memory once its top byte is made opaque.
constexpr std::uint32_t Opaque = 0xFF000000;

// What the page's thread saw, kept for the UI thread, which wakes to handle it.
struct TPageEvent {
    enum class TKind { Key, Resize };
    Windows::HWND Window;
    TKind Kind;
    int First;
    int Second;
};

class TPageEvents {
public:
    void Add(const TPageEvent& event)
    {
        {
            const std::lock_guard lock(mutex_);
            events_.push_back(event);
        }
        Windows::WakeMessageQueue();
    }
    std::vector<TPageEvent> TakeAll()
    {
        const std::lock_guard lock(mutex_);
        return std::exchange(events_, {});
    }

private:
    std::mutex mutex_;
    std::vector<TPageEvent> events_;
};

// Outlives every backend: the page may report an event for a form that has just gone.
TPageEvents& EventsFromPage()
{
    static TPageEvents events;
    return events;
}

// The character's bytes in the ANSI code page; empty when it has no form there.
std::string AnsiOf(char32_t codePoint)
{
    std::string utf8;
    System::AppendUtf8(utf8, codePoint);
    try {
        return System::Utf8ToAnsi(utf8).str();
    } catch (const Sysutils::EConvertError&) {
        return {};
    }
}

class TCanvasBackend;

// A form's surface: the picture its canvas shows.
class TCanvasWindow final : public Composition::TComposedSurface {
public:
    TCanvasWindow(TCanvasBackend& backend, Windows::HWND handle);
    ~TCanvasWindow() override;
    TCanvasWindow(const TCanvasWindow&) = delete;
    TCanvasWindow& operator=(const TCanvasWindow&) = delete;

    void SetCaption(const std::string& caption) override;

    // Page events.
    void BoxResized(int width, int height) { DesktopResized(width, height); }
    void Typed(char32_t codePoint) const;
    // What was drawn since is the page's to take: called when the UI thread has no paint to do,
    // so that the page never shows a form whose children have not painted yet.
    void Publish()
    {
        if (drawn_) picture_->Changed = true;
        drawn_ = false;
    }

protected:
    void Resized(int width, int height) override;
    void Shown(bool shown) override { qv_canvas_show(picture_, shown); }
    void Composing() override { drawing_ = std::unique_lock(picture_->Mutex); }
    void PutPixels(int x, int y, const std::uint32_t* colors, int count) override;
    void Composed(const TRect&) override
    {
        drawn_ = true;
        drawing_.unlock();
    }
    int PictureDrawn() const override { return 0; }
    void TakePixels(int picture, int x, int y, std::uint32_t* colors, int count) const override;

private:
    std::uint32_t* Row(int y) const
    {
        return picture_->Rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(picture_->Width);
    }

    TCanvasBackend& backend_;
    TPicture* const picture_;
    // Held from Composing to Composed, so that the page never copies a picture half drawn.
    std::unique_lock<std::mutex> drawing_;
    bool drawn_ = false;
};

class TCanvasBackend final : public Windows::TWindowBackend {
public:
    const char* Name() const override { return "canvas"; }
    std::unique_ptr<Windows::TWindowSurface> CreateSurface(Windows::HWND window, bool topLevel) override
    {
        if (!topLevel) return std::make_unique<Composition::TComposedSurface>(window, false);
        return std::make_unique<TCanvasWindow>(*this, window);
    }
    int EventDescriptor() const override { return PageEvents; }
    // Before each look at the queue. A handler may free any form, so each event looks its form up
    // afresh.
    void HandleEvents() override
    {
        for (const TPageEvent& event : Canvas::EventsFromPage().TakeAll()) {
            const auto form = forms_.find(event.Window);
            if (form == forms_.end()) continue;
            if (event.Kind == TPageEvent::TKind::Key)
                form->second->Typed(static_cast<char32_t>(event.First));
            else
                form->second->BoxResized(event.First, event.Second);
        }
        if (Windows::PendingMessageCount() > 0) return;
        for (const auto& [window, form] : forms_) form->Publish();
    }

    void Add(Windows::HWND window, TCanvasWindow* form) { forms_[window] = form; }
    void Remove(Windows::HWND window) { forms_.erase(window); }

private:
    std::unordered_map<Windows::HWND, TCanvasWindow*> forms_;
};

TCanvasWindow::TCanvasWindow(TCanvasBackend& backend, Windows::HWND handle)
    : TComposedSurface(handle, true), backend_(backend), picture_(new TPicture)
{
    backend_.Add(handle, this);
    qv_canvas_adopt(handle, picture_);
}

TCanvasWindow::~TCanvasWindow()
{
    backend_.Remove(Handle());
    qv_canvas_release(picture_);
}

void TCanvasWindow::SetCaption(const std::string& caption) { qv_canvas_caption(picture_, ::strdup(caption.c_str())); }

void TCanvasWindow::Typed(char32_t codePoint) const
{
    for (const char character : AnsiOf(codePoint))
        Windows::SendMessage(Handle(), Messages::WM_CHAR, static_cast<unsigned char>(character));
}

// A new picture is made before the old one goes, so that a failure leaves the canvas as it was.
void TCanvasWindow::Resized(int width, int height)
{
    std::vector<std::uint32_t> rgba;
    try {
        rgba.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), Opaque);
    } catch (const std::bad_alloc&) {
        throw Sysutils::EOutOfResources("A canvas picture of " + std::to_string(width) + " x " +
                                        std::to_string(height) + " pixels: no memory for it");
    }
    const std::lock_guard lock(picture_->Mutex);
    picture_->Rgba.swap(rgba);
    picture_->Width = width;
    picture_->Height = height;
    drawn_ = true;
}

void TCanvasWindow::PutPixels(int x, int y, const std::uint32_t* colors, int count)
{
    std::uint32_t* const to = Row(y) + x;
    for (int i = 0; i < count; ++i) to[i] = colors[i] | Opaque;
}

void TCanvasWindow::TakePixels(int, int x, int y, std::uint32_t* colors, int count) const
{
    const std::uint32_t* const from = Row(y) + x;
    for (int i = 0; i < count; ++i) colors[i] = from[i] & ~Opaque;
}

}  // namespace

std::unique_ptr<Windows::TWindowBackend> CreateBackend() { return std::make_unique<TCanvasBackend>(); }

}  // namespace Canvas

// What the page's thread calls.
extern "C" {

// True, with the picture's mutex held until qv_canvas_taken, when the picture changed since the
// page took it last.
EMSCRIPTEN_KEEPALIVE int qv_canvas_take(Canvas::TPicture* picture)
{
    if (!picture->Changed.exchange(false)) return 0;
    picture->Mutex.lock();
    return 1;
}
EMSCRIPTEN_KEEPALIVE const std::uint32_t* qv_canvas_pixels(Canvas::TPicture* picture) { return picture->Rgba.data(); }
EMSCRIPTEN_KEEPALIVE int qv_canvas_width(Canvas::TPicture* picture) { return picture->Width; }
EMSCRIPTEN_KEEPALIVE int qv_canvas_height(Canvas::TPicture* picture) { return picture->Height; }
EMSCRIPTEN_KEEPALIVE void qv_canvas_taken(Canvas::TPicture* picture) { picture->Mutex.unlock(); }
EMSCRIPTEN_KEEPALIVE void qv_canvas_free(Canvas::TPicture* picture) { delete picture; }

EMSCRIPTEN_KEEPALIVE void qv_canvas_key(Windows::HWND window, int codePoint)
{
    Canvas::EventsFromPage().Add({window, Canvas::TPageEvent::TKind::Key, codePoint, 0});
}
EMSCRIPTEN_KEEPALIVE void qv_canvas_resize(Windows::HWND window, int width, int height)
{
    Canvas::EventsFromPage().Add({window, Canvas::TPageEvent::TKind::Resize, width, height});
}
}
