/*
 * Keeps each window's pixels in a bitmap of its own, where callers read them through Pixels, so
 * presenting needs no work.
 */
#include <quorventa/OffscreenBackend.hpp>

namespace Offscreen {

Graphics::TPixelBuffer TOffscreenSurface::Pixels() { return pixels_.Pixels(); }
void TOffscreenSurface::Resize(int width, int height) { pixels_.SetSize(width, height); }
void TOffscreenSurface::Present(const Classes::TRect&) {}

namespace {

class TOffscreenBackend final : public Windows::TWindowBackend {
public:
    const char* Name() const override { return "offscreen"; }
    // Forms and child windows get the same kind of surface, and none is linked to another.
    std::unique_ptr<Windows::TWindowSurface> CreateSurface(Windows::HWND, bool) override
    {
        return std::make_unique<TOffscreenSurface>();
    }
};

}  // namespace

std::unique_ptr<Windows::TWindowBackend> CreateBackend() { return std::make_unique<TOffscreenBackend>(); }

}  // namespace Offscreen
