#pragma once
// The command's subcommands and their options.
#include <optional>
#include <string>

#include "BoardOptions.hpp"

namespace QuorventaTool {

enum class TCommand { Play, Render };

struct TCommandLine {
    // None when the command line names no subcommand.
    std::optional<TCommand> Command;
    TBoardOptions Board;
    // "-" for standard output.
    std::string OutFile;
    // png or gif; by default the file name's extension says.
    std::optional<std::string> Format;
    std::optional<int> Step;
    // Passes of the marquee: 0 or none for ever.
    std::optional<int> Cycles;
};

// Declares the subcommands and their options on app, writing into line when app parses.
void DefineCommandLine(CLI::App& app, TCommandLine& line);

}  // namespace QuorventaTool
