#pragma once
// The board's properties resolved from the options and checked against this machine: the text in
// its 8-bit form, an installed font, pictures read or drawn, numbers that make a valid pitch.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <quorventa/Graphics.hpp>

#include "BoardOptions.hpp"

namespace QuorventaTool {

// The room a board has when the options give it no size: a terminal's cells or a window's default
// size in pixels, or a number of LED columns for a picture.
struct TBoardArea {
    int Width = 80;
    // What the built-in LEDs grow to fill.
    int Height = 48;
    // Instead of Width, this many LED columns, when not 0.
    int Columns = 0;
    // Instead of Columns, a board as wide as its text: a still one whatever its length, a
    // scrolling one up to Width.
    bool FitsText = false;
    // Without --led-size, built-in LEDs of one pixel and no edges between them, for a place that
    // shows each pixel as an LED.
    bool PixelLeds = false;
};

// A picture's room, as quorventa render and a web page's canvas take it: as wide as the text, a
// scrolling one up to 1920 pixels, with LEDs that fill 100 pixels' height.
constexpr TBoardArea PictureArea{.Width = 1920, .Height = 100, .Columns = 0, .FitsText = true};

// One board of a stack, and the LED columns its text needs.
struct TBoardLine {
    System::AnsiString Text;
    std::int64_t TextLedColumns = 1;
};

struct TBoardSettings {
    // The whole message on one line, as the title shows it.
    System::AnsiString Text;
    // The boards stacked top to bottom: one, or with --lines one per line of the text.
    std::vector<TBoardLine> Lines;
    // The message as read, before --clock formats it.
    std::string TextSource;
    // The option the text came from, as errors name it.
    std::string TextOption = "TEXT";
    std::unique_ptr<Graphics::TFont> Font;
    bool UseFont = true;
    bool Scrolled = true;
    bool TransparentBitmaps = true;
    Graphics::TColor Color = Graphics::clBlack;
    // The built-in LEDs' colours.
    Graphics::TColor LedColor = Graphics::clRed;
    Graphics::TColor OffColor = Graphics::clMaroon;
    std::unique_ptr<Graphics::TBitmap> LedOn;
    std::unique_ptr<Graphics::TBitmap> LedOff;
    int RightEdge = 0;
    int BottomEdge = 0;
    int Interval = 0;
    // LEDs that the text needs: its pixel size in the font, or the dot font's 6 x 8 a character;
    // the widest line's columns and the highest line's rows.
    std::int64_t TextLedColumns = 1;
    int TextLedRows = 1;
    // The board's size: Width, else Columns LED columns, else the area's default; Height, else
    // TextLedRows rows of LEDs.
    std::optional<int> Width;
    std::optional<int> Columns;
    TBoardArea Area;
    std::optional<int> Height;
    // RepeatGap: -1, or the unlit LED columns of a continuous ticker.
    int RepeatGap = -1;
    // A still board narrower than the form is placed in its middle.
    bool Centered = false;
};

// Raises a Sysutils exception whose message names the option and the value that is wrong.
TBoardSettings ResolveBoardSettings(const TBoardOptions& options, const TBoardArea& area);

// The LED columns and rows the text needs on this board: its pixel size in the font, or the dot
// font's 6 x 8 a character.
std::pair<std::int64_t, int> MeasureLedText(const TBoardSettings& settings, const System::AnsiString& text);

// The same board for a new area: the built-in LEDs are drawn again at the size it gives them.
void RefitBoardSettings(TBoardSettings& settings, const TBoardOptions& options, const TBoardArea& area);

}  // namespace QuorventaTool
