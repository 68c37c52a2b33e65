#pragma once
// The built-in LED pictures: the package's round LEDs, lit red and unlit dark red, so that the
// commands need no files.
#include <quorventa/Graphics.hpp>
#include <quorventa/LedPictures.h>

namespace QuorventaTool {

constexpr Graphics::TColor LitLedColor = 0x2828FF;
constexpr Graphics::TColor UnlitLedColor = 0x000050;

// Their corners are the board's colour, so they look right drawn whole as well as transparent.
inline Ledscroller::TRoundLeds BuiltInLeds(int diameter, Graphics::TColor board)
{
    return Ledscroller::MakeRoundLeds(diameter, LitLedColor, UnlitLedColor, board);
}

}  // namespace QuorventaTool
