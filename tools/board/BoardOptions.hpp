#pragma once
// The board's options as given, before anything is checked against the machine (files, fonts).
#include <optional>
#include <string>

namespace CLI {
class App;
}

namespace QuorventaTool {

// The slowest marquee the tools accept or reach with their keys: one step a minute, in ms.
constexpr int MaxInterval = 60000;

// One option per property of the control, plus the size of the built-in LED pictures.
struct TBoardOptions {
    std::optional<std::string> Text;
    std::optional<std::string> FontName;
    std::optional<int> FontSize;
    bool Bold = false;
    bool Italic = false;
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
};

// Declares the options on app, writing into board when app parses. The board's default size is
// that of its place, "the terminal" or "the window", which the help texts name.
void DefineBoardOptions(CLI::App& app, TBoardOptions& board, const std::string& place);

}  // namespace QuorventaTool
