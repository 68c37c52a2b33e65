#pragma once
// The command's options as given, before anything is checked against the machine (files, fonts).
#include <optional>
#include <string>

namespace CLI {
class App;
}

namespace QuorventaTool {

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

enum class TCommand { Play, Render };

struct TCommandLine {
    TCommand Command = TCommand::Play;
    TBoardOptions Board;
    std::string OutFile;
    std::optional<int> Step;
};

// Declares the subcommands and their options on app, writing into line when app parses.
void DefineCommandLine(CLI::App& app, TCommandLine& line);

}  // namespace QuorventaTool
