#pragma once
// A control for tests of windows: it paints itself in its colour.
#include <quorventa/Controls.hpp>

namespace QvTest {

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
