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

    // On a white 12 x 8 form, a blue panel holding a red control that reaches past it, a lime
    // control over both and cut at the form's edge, and a hidden yellow one, last added; the
    // panel is returned. CompositionArt is how a desktop shows it.
    TFilledControl& AddCompositionScene()
    {
        form->SetColor(Graphics::clWhite);
        form->SetBounds(0, 0, 12, 8);
        TFilledControl& panel = Add(form.get(), Classes::Rect(1, 1, 7, 6), Graphics::clBlue);
        Add(&panel, Classes::Rect(4, 3, 9, 9), Graphics::clRed);
        Add(form.get(), Classes::Rect(6, 5, 15, 11), Graphics::clLime);
        Add(form.get(), Classes::Rect(0, 0, 3, 3), Graphics::clYellow).SetVisible(false);
        return panel;
    }
    static constexpr const char* CompositionArt =
        "............\n"
        ".BBBBBB.....\n"
        ".BBBBBB.....\n"
        ".BBBBBB.....\n"
        ".BBBBRR.....\n"
        ".BBBBRGGGGGG\n"
        "......GGGGGG\n"
        "......GGGGGG\n";

    std::unique_ptr<Forms::TForm> form;
    std::vector<std::unique_ptr<TFilledControl>> children;
};

}  // namespace QvTest
