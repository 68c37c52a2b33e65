#include "OffscreenBackend.hpp"

namespace Offscreen {

namespace {

class TOffscreenSurface final : public Windows::TWindowSurface {
public:
    Graphics::TPixelBuffer Pixels() override { return pixels_.Pixels(); }
    void Resize(int width, int height) override { pixels_.SetSize(width, height); }
    void Present(const Classes::TRect&) override {}

private:
    Graphics::TBitmap pixels_;
};

class TOffscreenBackend final : public Windows::TWindowBackend {
public:
    const char* Name() const override { return "offscreen"; }
    std::unique_ptr<Windows::TWindowSurface> CreateSurface(Windows::HWND, bool) override
    {
        return std::make_unique<TOffscreenSurface>();
    }
};

}  // namespace

std::unique_ptr<Windows::TWindowBackend> CreateBackend() { return std::make_unique<TOffscreenBackend>(); }

}  // namespace Offscreen
