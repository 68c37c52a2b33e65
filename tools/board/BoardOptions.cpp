/*
 * Declares a board's command line on a CLI11 app, tying each option to a field of the caller's
 * TBoardOptions. The fields are bound by reference and filled when the app parses, so the struct
 * must still exist then. Numbers are held to a range during the parse, while file names, fonts and
 * colours are taken as plain text. An optional left out stays empty, which tells a missing option
 * from a given value.
 */
#include "BoardOptions.hpp"

#include <CLI/CLI.hpp>

#include <quorventa/Graphics.hpp>
#include <quorventa/LedPictures.h>

namespace QuorventaTool {

namespace {

constexpr int MaxEdge = 64;
constexpr int MaxFontSize = 200;
constexpr int MaxLedSize = 64;
// A scrolling board's strip is twice its width and the text: half the largest picture's side is
// the lead-in and the tail, half is left for the text.
constexpr int MaxBoardWidth = Graphics::MaxBitmapSide / 4;
// The built-in LEDs' pitch is at most 10 pixels unless --led-size asks for more, so this many
// columns fit the widest board.
constexpr int MaxColumns = MaxBoardWidth / 10;

// The range goes into the help by hand, and the empty description keeps CLI11 from printing it a
// second time. With 1 and 200 the help text ends in "(1 to 200)"; both ends are accepted.
CLI::Option* AddNumber(CLI::App& app, const std::string& name, std::optional<int>& value, const std::string& unit,
                       const std::string& help, int low, int high)
{
    return app.add_option(name, value, help + " (" + std::to_string(low) + " to " + std::to_string(high) + ")")
        ->check(CLI::Range(low, high).description(""))
        ->type_name(unit);
}

}  // namespace

void DefineBoardOptions(CLI::App& app, TBoardOptions& board, const std::string& place)
{
    app.add_option("TEXT", board.Text, "The message, UTF-8; every character needs a Windows-1252 form");
    app.add_option("--font", board.FontName, "Font family, one that is installed")->type_name("NAME");
    AddNumber(app, "--size", board.FontSize, "PT", "Font size in points", 1, MaxFontSize);
    app.add_flag("--bold", board.Bold, "Bold font");
    app.add_flag("--italic", board.Italic, "Italic font");
    app.add_option("--led-on", board.LedOnFile, "Picture of a lit LED, BMP or PNG")->type_name("FILE");
    app.add_option("--led-off", board.LedOffFile, "Picture of an unlit LED, BMP or PNG; it sets the LED pitch")
        ->type_name("FILE");
    AddNumber(app, "--led-size", board.LedSize, "PX",
              "Diameter of the built-in LEDs, by default the largest that fits the board in " + place,
              Ledscroller::MinRoundLedDiameter, MaxLedSize);
    // Negative edges let the LED pictures overlap. How far they may do so depends on the unlit
    // picture's size, which is unknown during the parse, so only outer limits are held here.
    AddNumber(app, "--right-edge", board.RightEdge, "N", "Pixels between LED columns", -MaxEdge, MaxEdge);
    AddNumber(app, "--bottom-edge", board.BottomEdge, "N", "Pixels between LED rows", -MaxEdge, MaxEdge);
    AddNumber(app, "--interval", board.Interval, "MS", "Milliseconds per scroll step", 0, MaxInterval);
    app.add_flag("--transparent", board.Transparent,
                 "Leave the pictures' bottom-left colour undrawn (always on for the built-in pictures)");
    app.add_option("--color", board.Color, "Board colour: a name such as clBlack, or #RRGGBB")
        ->type_name("COLOR");
    CLI::Option* const width = AddNumber(app, "--width", board.Width, "PX",
                                         "Board width in pixels, by default as wide as " + place, 1, MaxBoardWidth);
    // The height may use the whole picture side, since scrolling lengthens the strip in width
    // only.
    AddNumber(app, "--height", board.Height, "PX", "Board height in pixels, by default the text's LED rows", 1,
              Graphics::MaxBitmapSide);
    // Both options set the board's width, so giving them together is a parse error.
    AddNumber(app, "--columns", board.Columns, "N", "Board width in LED columns", 1, MaxColumns)->excludes(width);
    app.add_flag("--dot-font", board.DotFont, "The built-in 6 x 8 dot font of digits and punctuation");
    app.add_flag("--still", board.Still, "No scrolling: the text starts at the left edge");
}


}  // namespace QuorventaTool
