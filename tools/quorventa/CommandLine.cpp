#include "CommandLine.hpp"

#include <CLI/CLI.hpp>

#include <limits>

namespace QuorventaTool {

void DefineCommandLine(CLI::App& app, TCommandLine& line)
{
    app.require_subcommand(1);
    CLI::App* const play = app.add_subcommand("play", "Scroll the board in this terminal until q or Ctrl-C");
    DefineBoardOptions(*play, line.Board, "the terminal");
    play->callback([&line] { line.Command = TCommand::Play; });

    CLI::App* const render =
        app.add_subcommand("render", "Write the board as a PNG picture or one marquee cycle as a GIF");
    DefineBoardOptions(*render, line.Board, "the terminal");
    render->add_option("--out", line.OutFile, "FILE.png: the board at one position; FILE.gif: one full cycle")
        ->type_name("FILE")
        ->required();
    render->add_option("--step", line.Step, "Position of a PNG, in LED columns (default 0)")
        ->check(CLI::Range(0, std::numeric_limits<int>::max()).description(""))
        ->type_name("N");
    render->callback([&line] { line.Command = TCommand::Render; });
}

}  // namespace QuorventaTool
