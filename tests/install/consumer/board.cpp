// An application outside the project: it puts the installed control on a form and checks the
// window the control paints.
#include <cstdio>

#include <quorventa/Forms.hpp>
#include <quorventa/Packages.hpp>
#include <quorventa/Quorventa.h>
#include <quorventa/ledScroller.h>

int main()
{
    const Packages::TInitializedUnits units(Quorventa::Units);
    Forms::TForm form(nullptr);
    auto* board = new Ledscroller::TLedScroller(&form);
    board->SetParent(&form);
    board->SetBounds(0, 0, 12, 8);
    board->SetColor(Graphics::clBlue);
    board->UseFont = false;
    board->SetText("8");
    form.Update();
    // With its empty LED pictures the strip, one pixel per LED, shows the board's colour alone.
    const Graphics::TPixelBuffer window = board->GetSurface()->Pixels();
    const std::uint32_t pixel = window.Row(7)[5];
    std::printf("window %d x %d, pixel (5, 7) %06x\n", window.Width, window.Height, pixel);
    return window.Width == 12 && window.Height == 8 && pixel == Graphics::ColorToRGB(Graphics::clBlue) ? 0 : 1;
}
