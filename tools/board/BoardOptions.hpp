#pragma once
// The board's options as given, before anything is checked against the machine (files, fonts).
#include <optional>
#include <string>

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace QuorventaTool {

// The slowest marquee the tools accept or reach with their keys: one step a minute, in ms.
constexpr int MaxInterval = 60000;

// One option per property of the control, plus the colours and size of the built-in LED pictures.
struct TBoardOptions {
    // "-" reads the message from standard input.
    std::optional<std::string> Text;
    std::optional<std::string> TextFile;
    std::optional<std::string> FontName;
    std::optional<std::string> FontFile;
    std::optional<int> FontSize;
    bool Bold = false;
    bool Italic = false;
    std::optional<std::string> LedColor;
    std::optional<std::string> OffColor;
    std::optional<int> Brightness;
    std::optional<std::string> LedOnFile;
    std::optional<std::string> LedOffFile;
    std::optional<int> LedSize;
    std::optional<int> RightEdge;
    std::optional<int> BottomEdge;
    std::optional<int> Interval;
    bool Transparent = false;
    std::optional<std::string> Color;
    std::optional<int> Width;
    std::optional<int> Height;
    std::optional<int> Columns;
    bool DotFont = false;
    bool Still = false;
    // The text follows this file, or standard input for "-".
    std::optional<std::string> Follow;
    // The text is a strftime format of the local time.
    bool Clock = false;
    // Unlit LED columns between passes of a continuous ticker.
    std::optional<int> Gap;
    // Each line of the text a board of its own, stacked.
    bool Lines = false;
    // A still board narrower than its text shows it centred.
    bool Center = false;
    // The HTTP API's [ADDR:]PORT, and the file of the bearer token it then asks for.
    std::optional<std::string> Listen;
    std::optional<std::string> TokenFile;
    // The MQTT broker, the topic whose messages are the texts, and how they are taken.
    std::optional<std::string> Mqtt;
    std::optional<std::string> Topic;
    std::optional<int> MqttQos;
    std::optional<std::string> MqttUser;
    std::optional<std::string> MqttPasswordFile;
    std::optional<std::string> MqttCaFile;
    bool MqttState = false;
};

// How the options' help names the board's default size, for the place the board is shown in.
struct TBoardPlace {
    // The default width, e.g. "the terminal's width".
    std::string Width;
    // The built-in LEDs' size without --led-size, e.g. "the largest up to 9 that lets the text
    // fill --height or 100 pixels".
    std::string LedSize;
};

// The longest gap between passes, in LED columns.
constexpr int MaxGap = 1 << 14;

// Declares the options on app, writing into board when app parses.
void DefineBoardOptions(CLI::App& app, TBoardOptions& board, const TBoardPlace& place);

// The options of a board that runs on: its texts from the network.
void DefineNetworkOptions(CLI::App& app, TBoardOptions& board);

// A whole number from low to high: a value with a fraction, one that is no number and one out of
// range each get a message of their own naming the option.
CLI::Option* AddWholeNumber(CLI::App& app, const std::string& names, std::optional<int>& value, const std::string& unit,
                            const std::string& help, int low, int high);

// The control's published default of an integer property, as the help shows it.
int PublishedDefault(const char* property);

}  // namespace QuorventaTool
