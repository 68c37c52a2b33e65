#include "BoardOptions.hpp"

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <iostream>

#include <quorventa/Graphics.hpp>
#include <quorventa/Sysutils.hpp>
#include <quorventa/LedPictures.h>
#include <quorventa/Typinfo.hpp>
#include <quorventa/ledScroller.h>

#include "ColorNames.hpp"
#include "FontFamilies.hpp"

namespace QuorventaTool {

namespace {

constexpr int MaxEdge = 64;
constexpr int MaxFontSize = 200;
constexpr int MaxLedSize = 64;
// Wider than any screen or GIF viewer shows; a scrolling board's strip, twice its width and the
// text, then leaves nearly all of the largest picture's side to the text.
constexpr int MaxBoardWidth = 1 << 14;
// The built-in LEDs' pitch is at most 10 pixels unless --led-size asks for more, so this many
// columns fit the widest board.
constexpr int MaxColumns = MaxBoardWidth / 10;

bool IsWholeNumber(const std::string& text)
{
    const std::size_t digits = text.find_first_not_of("+-") == 1 ? 1 : 0;
    return text.size() > digits && text.find_first_not_of("0123456789", digits) == std::string::npos;
}

// Empty for a whole number; CLI11 reports the text as "OPTION: text".
std::string WholeNumberProblem(const std::string& text)
{
    if (IsWholeNumber(text)) return {};
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    if (!text.empty() && end == text.c_str() + text.size()) return text + " is not a whole number";
    return Sysutils::Quoted(text) + " is not a number";
}

[[noreturn]] void ListFontFamilies()
{
    for (const std::string& family : InstalledFontFamilies()) std::cout << family << '\n';
    throw CLI::Success();
}

}  // namespace

CLI::Option* AddWholeNumber(CLI::App& app, const std::string& names, std::optional<int>& value, const std::string& unit,
                            const std::string& help, int low, int high)
{
    const std::string range = std::to_string(low) + " to " + std::to_string(high);
    return app.add_option(names, value, help + ", " + range)
        ->check(CLI::Validator([](std::string& text) { return WholeNumberProblem(text); }, "", ""))
        ->check(CLI::Validator(
            [low, high, range](std::string& text) {
                const long long number = std::strtoll(text.c_str(), nullptr, 10);
                return number < low || number > high ? text + " is outside " + range : std::string();
            },
            "", ""))
        ->type_name(unit);
}

int PublishedDefault(const char* property)
{
    const Typinfo::TPropInfo* const info = Typinfo::FindPropInfo(Ledscroller::TLedScroller::StaticClass(), property);
    return static_cast<int>(info->Default.value());
}

void DefineBoardOptions(CLI::App& app, TBoardOptions& board, const TBoardPlace& place)
{
    CLI::Option* const text =
        app.add_option("TEXT", board.Text,
                       "The message, UTF-8, every character with a Windows-1252 form; - reads it from standard "
                       "input. Line breaks and tabs become spaces")
            ->default_str("a greeting");
    app.add_option("--text-file", board.TextFile, "Read the message from FILE")->type_name("FILE")->excludes(text);
    app.add_option(
           "-f,--font", board.FontName,
           "Font family, one that is installed (--list-fonts), a family the system has a metric-compatible face for, or sans, serif, monospace")
        ->type_name("NAME")
        ->default_str("sans");
    AddWholeNumber(app, "-s,--size", board.FontSize, "PT", "Font size in points", 1, MaxFontSize)
        ->default_str(std::to_string(Graphics::TFont().GetSize()));
    app.add_option("--font-file", board.FontFile,
                   "A font file in place of --font: TrueType, OpenType, or a bitmap font (BDF, PCF on Linux) drawn at "
                   "its own size")
        ->type_name("FILE")
        ->excludes("--font");
    app.add_flag_callback("--list-fonts", ListFontFamilies, "Print the installed font families, one a line, and end");
    app.add_flag("--bold", board.Bold, "Bold font");
    app.add_flag("--italic", board.Italic, "Italic font");
    CLI::Option* const ledOn =
        app.add_option("--led-on", board.LedOnFile, "Picture of a lit LED, BMP or PNG (PNG alpha shows the board)")
            ->type_name("FILE");
    CLI::Option* const ledOff =
        app.add_option("--led-off", board.LedOffFile, "Picture of an unlit LED, BMP or PNG; it sets the LED pitch")
            ->type_name("FILE");
    const std::string colors = std::string(": ") + ColorNotations;
    app.add_option("-c,--led-color", board.LedColor, "Colour of the lit built-in LEDs" + colors)
        ->type_name("COLOR")
        ->default_str("red")
        ->excludes(ledOn);
    app.add_option("--off-color", board.OffColor, "Colour of the unlit built-in LEDs")
        ->type_name("COLOR")
        ->default_str("the LED colour, dimmed")
        ->excludes(ledOff);
    AddWholeNumber(app, "--brightness", board.Brightness, "PERCENT",
                   "Brightness of the built-in LEDs, lit and unlit alike, in percent", 1, 100)
        ->default_str("100");
    app.add_option("--color", board.Color, "Board colour, between and around the LEDs")
        ->type_name("COLOR")
        ->default_str("black");
    AddWholeNumber(app, "--led-size", board.LedSize, "PX", "Diameter of the built-in LEDs",
                   Ledscroller::MinRoundLedDiameter, MaxLedSize)
        ->default_str(place.LedSize);
    AddWholeNumber(app, "--right-edge", board.RightEdge, "N", "Pixels between LED columns", -MaxEdge, MaxEdge)
        ->default_str(std::to_string(PublishedDefault("RightEdge")));
    AddWholeNumber(app, "--bottom-edge", board.BottomEdge, "N", "Pixels between LED rows", -MaxEdge, MaxEdge)
        ->default_str(std::to_string(PublishedDefault("BottomEdge")));
    AddWholeNumber(app, "-i,--interval", board.Interval, "MS", "Milliseconds per scroll step", 0, MaxInterval)
        ->default_str(std::to_string(PublishedDefault("ScrollTimer")));
    app.add_flag("--transparent", board.Transparent,
                 "Leave the pictures' bottom-left colour undrawn (always on for the built-in pictures)");
    CLI::Option* const width =
        AddWholeNumber(app, "--width", board.Width, "PX", "Board width in pixels", 1, MaxBoardWidth)
            ->default_str(place.Width);
    AddWholeNumber(app, "--height", board.Height, "PX", "Board height in pixels; the text's rows are centred", 1,
                   Graphics::MaxBitmapSide)
        ->default_str("as high as the text's LED rows");
    AddWholeNumber(app, "--columns", board.Columns, "N", "Board width in LED columns", 1, MaxColumns)->excludes(width);
    app.add_flag("--dot-font", board.DotFont, "The built-in 6 x 8 dot font of printable ASCII");
    app.add_flag("--still", board.Still, "No scrolling: the text starts at the left edge");
}

}  // namespace QuorventaTool
