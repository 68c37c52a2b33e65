#pragma once
// The command's subcommands and their options.
#include <optional>
#include <string>

#include "BoardOptions.hpp"

namespace QuorventaTool {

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
