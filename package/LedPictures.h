#pragma once
// Round LED pictures drawn in code, for a board that needs no picture files:
//
//     using namespace Graphics;
//     Ledscroller::TRoundLeds leds = Ledscroller::MakeRoundLeds(7, clRed, clMaroon, clBlack);
//     board->SetColor(clBlack);
//     board->SetImageLedOn(leds.Lit.get());   // the control copies the picture
//     board->SetImageLedOff(leds.Unlit.get());
//
// Like the control, for the UI thread.
#include <memory>

#include <quorventa/Graphics.hpp>

namespace Ledscroller {

constexpr int MinRoundLedDiameter = 3;
constexpr int MaxRoundLedDiameter = 256;

// A lit and an unlit LED, each a diameter x diameter picture owned by the caller.
struct TRoundLeds {
    std::unique_ptr<Graphics::TBitmap> Lit;
    std::unique_ptr<Graphics::TBitmap> Unlit;
};

// Discs in the lit and the unlit colour on the board colour, their edges anti-aliased, the lit one
// with a soft highlight. The corner pixels are exactly the board colour, so the pictures look the
// same drawn whole on the board and drawn with TransparentBitmaps on. A diameter outside
// MinRoundLedDiameter..MaxRoundLedDiameter raises ERangeError naming it.
PACKAGE TRoundLeds MakeRoundLeds(int diameter, Graphics::TColor lit, Graphics::TColor unlit, Graphics::TColor board);

}  // namespace Ledscroller
