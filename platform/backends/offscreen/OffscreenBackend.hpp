#pragma once
// The default backend, for tests and rendering: every window surface is a pixel buffer kept in
// memory and shown nowhere. The windowing unit makes it its default; applications and tests that
// changed the backend can install it again.
#include <memory>

#include <quorventa/Windows.hpp>

namespace Offscreen {

class PACKAGE TOffscreenSurface : public Windows::TWindowSurface {
public:
    Graphics::TPixelBuffer Pixels() override;
    void Resize(int width, int height) override;
    void Present(const Classes::TRect& area) override;

private:
    Graphics::TBitmap pixels_;
};

PACKAGE std::unique_ptr<Windows::TWindowBackend> CreateBackend();

}  // namespace Offscreen
