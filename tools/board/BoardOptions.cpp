/*
 * Declares a board's command-line options on a CLI11 app, so that parsing writes what was given
 * into the caller's TBoardOptions. DefineBoardOptions covers text, font, LEDs and size, then hands
 * over to DefineLiveOptions; DefineNetworkOptions is a separate call for HTTP and MQTT. The
 * options keep references to that struct, so it has to outlive the parse. An option left out
 * leaves its member empty or false: the default_str texts only inform the help, and the real
 * defaults are filled in when the settings are resolved.
 */
#include "BoardOptions.hpp"

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <iostream>
#include <vector>

#include <quorventa/Graphics.hpp>
#include <quorventa/Sysutils.hpp>
#include <quorventa/System.hpp>
#include <quorventa/LedPictures.h>
#include <quorventa/Typinfo.hpp>
#include <quorventa/ledScroller.h>

#include "CodePageOption.hpp"
#include "ColorNames.hpp"
#include "FontFamilies.hpp"

namespace QuorventaTool {

namespace {

// Edges go down to -MaxEdge too, which lets LEDs overlap; whether the pitch stays at 0 or more can
// only be checked once the unlit LED's size is known.
constexpr int MaxEdge = 64;
constexpr int MaxFontSize = 200;
constexpr int MaxLedSize = 64;
// Wider than any screen or GIF viewer shows; a scrolling board's strip, twice its width and the
// text, then leaves nearly all of the largest picture's side to the text.
constexpr int MaxBoardWidth = 1 << 14;
// The built-in LEDs' pitch is at most 10 pixels unless --led-size asks for more, so this many
// columns fit the widest board.
constexpr int MaxColumns = MaxBoardWidth / 10;

// One sign may lead: "-5" has its first non-sign at 1, so the digits start there. In "--5" that
// position is 2 and in "-" there is none, so the check starts at 0 and fails on the sign; an empty
// text fails on its size.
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
    // A number must use up the whole text: "2.5" is called not whole, "5px" no number. The empty
    // text is tested first because strtod stops at its end as well.
    if (!text.empty() && end == text.c_str() + text.size()) return text + " is not a whole number";
    return Sysutils::Quoted(text) + " is not a number";
}

[[noreturn]] void ListFontFamilies()
{
    for (const std::string& family : InstalledFontFamilies()) std::cout << family << '\n';
    // CLI::Success carries exit code 0 and leaves the parse by the same route as --help, so the
    // other options are not processed further.
    throw CLI::Success();
}

std::string JoinWords(const std::vector<std::string>& words)
{
    std::string text;
    for (std::size_t i = 0; i < words.size(); ++i) text += (i > 0 ? " " : "") + words[i];
    return text;
}

// Takes the two text options as pointers because --follow excludes both; CLI11 applies an
// exclusion in both directions.
void DefineLiveOptions(CLI::App& app, TBoardOptions& board, CLI::Option* text, CLI::Option* textFile)
{
    CLI::Option* const follow =
        app.add_option("--follow", board.Follow,
                       "The text follows FILE, read again each time it is written or replaced; - takes each "
                       "line of standard input. A scrolled board changes at the end of a pass")
            ->type_name("FILE")
            ->excludes(text)
            ->excludes(textFile);
    app.add_flag("--clock", board.Clock,
                 "TEXT is a strftime format of the local time, e.g. 'Now %H:%M:%S', shown afresh every second")
        ->excludes(follow);
    // "--still" is looked up by name here and for --center, and CLI11 throws if it is not declared
    // yet. A gap of 0 is valid and differs from no --gap at all.
    AddWholeNumber(app, "--gap", board.Gap, "N",
                   "A continuous ticker: the text again after N unlit LED columns, never an empty board", 0, MaxGap)
        ->excludes("--still");
    app.add_flag("--lines", board.Lines, "Each line of the text a board of its own, stacked top to bottom");
    app.add_flag("--center", board.Center, "A still board wider than its text shows the text centred")
        ->needs("--still");
}

}  // namespace

void DefineNetworkOptions(CLI::App& app, TBoardOptions& board)
{
    CLI::Option* const listen =
        app.add_option("--listen", board.Listen,
                       "Serve the HTTP API on [ADDR:]PORT, 127.0.0.1 when no ADDR is given; GET / describes it")
            ->type_name("[ADDR:]PORT");
    app.add_option("--token", board.TokenFile,
                   "Requests need Authorization: Bearer and the token on FILE's first line; needed off loopback")
        ->type_name("FILE")
        ->needs(listen);
    CLI::Option* const mqtt =
        app.add_option("--mqtt", board.Mqtt,
                       "Take each message of --topic from the MQTT broker at [mqtt://|mqtts://]HOST[:PORT]")
            ->type_name("URL");
    CLI::Option* const topic = app.add_option("--topic", board.Topic, "The MQTT topic whose messages are the texts")
                                   ->type_name("TOPIC")
                                   ->needs(mqtt);
    // Added only now because topic did not exist when --mqtt was declared. With the opposite link
    // above, neither option is accepted without the other.
    mqtt->needs(topic);
    AddWholeNumber(app, "--mqtt-qos", board.MqttQos, "0|1", "The subscription's quality of service", 0, 1)
        ->default_str("0")
        ->needs(mqtt);
    CLI::Option* const user =
        app.add_option("--mqtt-user", board.MqttUser, "The broker's user name")->type_name("NAME")->needs(mqtt);
    // Needing the user name is enough to need the broker as well, since --mqtt-user needs --mqtt.
    app.add_option("--mqtt-password-file", board.MqttPasswordFile, "The password on FILE's first line")
        ->type_name("FILE")
        ->needs(user);
    app.add_option("--mqtt-cafile", board.MqttCaFile, "With mqtts://, the certificates the broker's is checked against")
        ->type_name("FILE")
        ->default_str("the system's")
        ->needs(mqtt);
    app.add_flag("--mqtt-state", board.MqttState,
                 "Publish TOPIC/state, online or offline (the last will), and TOPIC/state/text, the text shown")
        ->needs(mqtt);
}

// The two checks run in the order they are added and stop at the first message, so the range check
// sees only whole numbers. They run during the parse, after this function has returned, hence the
// captures by value; value itself is written then too and must still exist.
CLI::Option* AddWholeNumber(CLI::App& app, const std::string& names, std::optional<int>& value, const std::string& unit,
                            const std::string& help, int low, int high)
{
    const std::string range = std::to_string(low) + " to " + std::to_string(high);
    return app.add_option(names, value, help + ", " + range)
        ->check(CLI::Validator([](std::string& text) { return WholeNumberProblem(text); }, "", ""))
        ->check(CLI::Validator(
            [low, high, range](std::string& text) {
                // strtoll stops at the limits of long long on overflow, so a number with too many
                // digits is still reported as out of range. For 1 to 200, "250" gives "250 is
                // outside 1 to 200".
                const long long number = std::strtoll(text.c_str(), nullptr, 10);
                return number < low || number > high ? text + " is outside " + range : std::string();
            },
            "", ""))
        ->type_name(unit);
}

// Reads the default from the control's property information, so the help and ResolveBoardSettings,
// which calls this too, cannot drift apart. The name must be that of an integer property with a
// default, as the result is used unchecked.
int PublishedDefault(const char* property)
{
    const Typinfo::TPropInfo* const info = Typinfo::FindPropInfo(Ledscroller::TLedScroller::StaticClass(), property);
    return static_cast<int>(info->Default.value());
}

void DefineBoardOptions(CLI::App& app, TBoardOptions& board, const TBoardPlace& place)
{
    // The words arrive together, so an unquoted message of several words becomes one string.
    // Without any, board.Text stays empty.
    CLI::Option* const text =
        app.add_option_function<std::vector<std::string>>(
               "TEXT", [&board](const std::vector<std::string>& words) { board.Text = JoinWords(words); },
               "The message, UTF-8, every character with a form in --code-page; several words are joined by "
               "spaces; - reads it from standard input. Line breaks (unless --lines) and tabs become spaces")
            ->default_str("a greeting");
    AddCodePageOption(app, System::CodePageUtf8, "; 1252 takes only what Windows-1252 writes");
    CLI::Option* const textFile =
        app.add_option("--text-file", board.TextFile, "Read the message from FILE; - reads standard input")
            ->type_name("FILE")
            ->excludes(text);
    app.add_option(
           "-f,--font", board.FontName,
           "Font family, one that is installed (--list-fonts), a family the system has a metric-compatible face for, or sans, serif, monospace")
        ->type_name("NAME")
        ->default_str("sans");
    // The default comes from a fresh TFont, which is also what MakeFont starts from when no size
    // is given.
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
    // Each picture excludes only the colour of the LED it replaces, so the two kinds can be mixed:
    // --led-on alone still leaves the unlit LED built in and --off-color usable.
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
    // Another way to give the width, so only one of the two is taken. The limit works out at 16384
    // / 10 = 1638 columns.
    AddWholeNumber(app, "--columns", board.Columns, "N", "Board width in LED columns", 1, MaxColumns)->excludes(width);
    app.add_flag("--dot-font", board.DotFont, "The built-in 6 x 8 dot font of printable ASCII");
    app.add_flag("--still", board.Still, "No scrolling: the text starts at the left edge");
    // Has to follow --still, which it finds by name, and the two text options it is handed.
    DefineLiveOptions(app, board, text, textFile);
}

}  // namespace QuorventaTool
