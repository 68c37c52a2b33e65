#pragma once
// Colours as command lines write them: the CSS names (red, orange, lime, ...), the LED colours
// amber, warmwhite, coolwhite and puregreen, #RGB, #RRGGBB, rgb(R,G,B), and the platform's names
// (clRed, clNavy, clWindow, ...), all without regard to case.
#include <cstdint>
#include <string>

#include <quorventa/Graphics.hpp>

namespace QuorventaTool {

// The notations, as --help lists them.
constexpr const char* ColorNotations =
    "a CSS name such as orange, an LED colour (amber, warmwhite, coolwhite, puregreen), #RGB, #RRGGBB, rgb(R,G,B) "
    "or a name such as clRed";

// The colour as 0x00BBGGRR; a text that is no colour raises EConvertError naming the option.
Graphics::TColor ParseColor(const std::string& option, const std::string& text);

// The colour with each channel times numerator / denominator, rounded.
Graphics::TColor ScaledColor(Graphics::TColor color, std::uint32_t numerator, std::uint32_t denominator);

// The same colour at 5/16 of its brightness, as an LED of that colour looks when it is off.
Graphics::TColor DimColor(Graphics::TColor color);

}  // namespace QuorventaTool
