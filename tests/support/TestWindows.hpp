#pragma once
// Windows for tests: a backend that keeps every surface in memory, to install after a test that
// changed the backend, and a control that paints itself in its colour.
#include <memory>

#include <Controls.hpp>
#include <Windows.hpp>

namespace QvTest {

class TMemorySurface : public Windows::TWindowSurface {
public:
    Graphics::TPixelBuffer Pixels() override { return pixels_.Pixels(); }
    void Resize(int width, int height) override { pixels_.SetSize(width, height); }
    void Present(const Classes::TRect&) override {}

private:
    Graphics::TBitmap pixels_;
};

class TMemoryBackend final : public Windows::TWindowBackend {
public:
    const char* Name() const override { return "memory"; }
    std::unique_ptr<Windows::TWindowSurface> CreateSurface(Windows::HWND, bool) override
    {
        return std::make_unique<TMemorySurface>();
    }
};

class TFilledControl : public Controls::TCustomControl {
public:
    TFilledControl(Controls::TWinControl* parent, const Classes::TRect& bounds, Graphics::TColor color)
        : TCustomControl(nullptr)
    {
        SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
        SetColor(color);
        SetParent(parent);
    }

protected:
    void Paint() override
    {
        GetCanvas()->GetBrush()->SetColor(GetColor());
        GetCanvas()->FillRect(GetClientRect());
    }
};

}  // namespace QvTest
