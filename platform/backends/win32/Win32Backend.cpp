/*
 * Ties the layer's composed form surfaces to desktop windows. Composition sizes the desktop
 * window's picture through Resized, writes converted rows into it with PutPixels and marks the
 * finished area in Composed, and a later WM_PAINT copies that area to the screen. Sizes,
 * characters and close requests come back through IDesktopEvents and go on to the form.
 */
#include <quorventa/Win32Backend.hpp>

#include <quorventa/Messages.hpp>

#include "ComposedSurfaceInternal.hpp"
#include "Win32DesktopInternal.hpp"
#include "XrgbPixelsInternal.hpp"

namespace Win32 {

namespace {

using Classes::TRect;

// A form's surface: it owns the desktop's window and the picture that window is painted from.
class TWin32Window final : public Composition::TComposedSurface, private IDesktopEvents {
public:
    // The window keeps a reference to this object while it is still being built; creation runs
    // with size reports off, so no ClientResized arrives that early.
    explicit TWin32Window(Windows::HWND handle) : TComposedSurface(handle, true), window_(*this) {}

    void SetCaption(const std::string& caption) override { window_.SetTitle(caption); }

protected:
    void Resized(int width, int height) override { window_.Resize(width, height); }
    void Shown(bool shown) override { window_.Show(shown); }
    void PutPixels(int x, int y, const std::uint32_t* colors, int count) override
    {
        Composition::ToXrgb(colors, window_.Row(y) + x, count);
    }
    void Composed(const TRect& area) override { window_.Invalidate(area); }

private:
    void ClientResized(int width, int height) override { DesktopResized(width, height); }
    void Typed(char character) override
    {
        // Without the cast a byte such as 0xE9 would be sign-extended where char is signed and
        // arrive as a huge wParam, not 233.
        Windows::SendMessage(Handle(), Messages::WM_CHAR, static_cast<unsigned char>(character));
    }
    void CloseRequested() override { Windows::SendMessage(Handle(), Messages::WM_CLOSE); }

    TDesktopWindow window_;
};

class TWin32Backend final : public Windows::TWindowBackend {
public:
    TWin32Backend() { ProbeDesktop(); }

    const char* Name() const override { return "win32"; }
    std::unique_ptr<Windows::TWindowSurface> CreateSurface(Windows::HWND window, bool topLevel) override
    {
        // A child window gets no desktop window; its pixels reach the screen through its form's
        // picture.
        if (!topLevel) return std::make_unique<Composition::TComposedSurface>(window, false);
        return std::make_unique<TWin32Window>(window);
    }
    int EventDescriptor() const override { return ThreadMessages; }
    void HandleEvents() override { DispatchSystemMessages(); }
};

}  // namespace

std::unique_ptr<Windows::TWindowBackend> CreateBackend() { return std::make_unique<TWin32Backend>(); }

}  // namespace Win32
