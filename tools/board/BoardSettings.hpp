#pragma once
// The board's properties resolved from the options and checked against this machine: the text in
// its 8-bit form, an installed font, pictures read or drawn, numbers that make a valid pitch.
#include <memory>
#include <optional>

#include <quorventa/Graphics.hpp>

#include "BoardOptions.hpp"

namespace QuorventaTool {

// The room a board has when the options give it no size, in pixels: a terminal's cells, or a
// window's default size.
struct TBoardArea {
    int Width = 80;
    int Height = 48;
};

struct TBoardSettings {
    System::AnsiString Text;
    std::unique_ptr<Graphics::TFont> Font;
    bool UseFont = true;
    bool Scrolled = true;
    bool TransparentBitmaps = true;
    Graphics::TColor Color = Graphics::clBlack;
    std::unique_ptr<Graphics::TBitmap> LedOn;
    std::unique_ptr<Graphics::TBitmap> LedOff;
    int RightEdge = 0;
    int BottomEdge = 0;
    int Interval = 0;
    // Rows of LEDs that the text needs: its pixel height in the font, or the dot font's 8.
    int TextLedRows = 1;
    // Columns of LEDs that the text needs: its pixel width in the font, or 6 a character.
    std::int64_t TextLedColumns = 0;
    // The board's size: Width, else Columns LED columns, else DefaultWidth pixels; Height, else
    // TextLedRows rows of LEDs.
    std::optional<int> Width;
    std::optional<int> Columns;
    int DefaultWidth = TBoardArea{}.Width;
    std::optional<int> Height;
};

// Raises a Sysutils exception whose message names the option and the value that is wrong.
TBoardSettings ResolveBoardSettings(const TBoardOptions& options, const TBoardArea& area);

}  // namespace QuorventaTool
