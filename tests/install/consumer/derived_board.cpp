// A control of the application's own, derived from the installed TLedScroller: the control's code
// in the module calls its Paint and Loaded, and they reach the control's own.
#include <cstdio>

#include <quorventa/Forms.hpp>
#include <quorventa/Packages.hpp>
#include <quorventa/Quorventa.h>
#include <quorventa/ledScroller.h>

namespace {

constexpr Graphics::TColor BoardColor = Graphics::clBlue;
constexpr Graphics::TColor MarkColor = Graphics::clYellow;

// The board as the control paints it, marked in its top-left pixel; it counts its loads.
class TMarkedBoard : public Ledscroller::TLedScroller {
public:
    using TLedScroller::TLedScroller;
    int Loads = 0;

protected:
    void Paint() override
    {
        TLedScroller::Paint();
        GetCanvas()->SetPixel(0, 0, MarkColor);
    }
    void Loaded() override
    {
        ++Loads;
        TLedScroller::Loaded();
    }
};

bool Check(bool condition, const char* what)
{
    std::printf("%s: %s\n", what, condition ? "yes" : "no");
    return condition;
}

}  // namespace

int main()
{
    const Packages::TInitializedUnits units(Quorventa::Units);
    Forms::TForm form(nullptr);
    auto* board = new TMarkedBoard(&form);
    board->SetParent(&form);
    board->SetBounds(0, 0, 12, 8);
    board->SetColor(BoardColor);
    board->UseFont = false;
    board->ScrollTimer = 10;
    // As a form is read: Active and Scrolled set while loading, the marquee starts with Loaded.
    board->BeginLoading();
    board->SetText("8");
    board->SetActive(true);
    board->SetScrolled(true);
    board->EndLoading();
    form.Update();

    const Graphics::TPixelBuffer window = board->GetSurface()->Pixels();
    bool passed = Check(window.Row(0)[0] == Graphics::ColorToRGB(MarkColor), "Paint override drew its mark");
    passed &= Check(window.Row(7)[5] == Graphics::ColorToRGB(BoardColor), "the control's Paint drew the board");
    passed &= Check(board->Loads == 1, "Loaded override called once");
    while (board->GetPosition() == 0 && Forms::Application->HandleMessage(20000)) {
    }
    passed &= Check(board->GetPosition() > 0, "the control's Loaded started the marquee");
    return passed ? 0 : 1;
}
