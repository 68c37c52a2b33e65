#pragma once
// Controls and forms for tests of windows.
#include <memory>
#include <vector>

#include <quorventa/Controls.hpp>
#include <quorventa/Forms.hpp>
#include <quorventa/OffscreenBackend.hpp>

namespace QvTest {

// A control that paints itself in its colour.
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

// A form on a desktop backend that a test installed, with the filled controls the test adds.
class TFormOnDesktop {
protected:
    void OpenForm() { form = std::make_unique<Forms::TForm>(nullptr); }
    // Frees the controls and the form, lets their last messages go, and puts the offscreen
    // backend back.
    void CloseForm()
    {
        children.clear();
        form.reset();
        Forms::Application->ProcessMessages();
        Windows::SetWindowBackend(Offscreen::CreateBackend());
    }
    TFilledControl& Add(Controls::TWinControl* parent, const Classes::TRect& bounds, Graphics::TColor color)
    {
        children.push_back(std::make_unique<TFilledControl>(parent, bounds, color));
        return *children.back();
    }

    std::unique_ptr<Forms::TForm> form;
    std::vector<std::unique_ptr<TFilledControl>> children;
};

}  // namespace QvTest
