#pragma once
// The built-in LED pictures: a round LED drawn in code, so that the command needs no files.
#include <quorventa/Graphics.hpp>

namespace QuorventaTool {

constexpr Graphics::TColor LitLedColor = 0x2828FF;
constexpr Graphics::TColor UnlitLedColor = 0x000050;
constexpr int MinLedDiameter = 3;

// A diameter × diameter picture of a disc in body on surround. From a diameter of 3 on, the
// corners, the bottom-left pixel among them, are surround, so that automatic transparency takes
// exactly them. A smaller diameter raises ERangeError naming it.
void DrawRoundLed(Graphics::TBitmap& picture, int diameter, Graphics::TColor body, Graphics::TColor surround);

}  // namespace QuorventaTool
