/*
 * Declares the play and render subcommands, which both write into the caller's one TCommandLine.
 * The options and callbacks refer to that object, so it must stay in place until parsing is over.
 * The callback of the subcommand given sets Command, and the final callback, which CLI11 runs
 * after it, rejects a command line that set none.
 */
#include "CommandLine.hpp"

#include <CLI/CLI.hpp>

#include <limits>

namespace QuorventaTool {

namespace {

// A GIF counts its repeats in 16 bits.
constexpr int MaxCycles = 0x10000;

void AddCycles(CLI::App& command, TCommandLine& line, const std::string& names, const std::string& help)
{
    // The limit of 65536 passes is one showing and 65535 repeats, the most 16 bits hold. CLI11
    // looks --still up at once and throws if it is not declared, so DefineBoardOptions has to come
    // first.
    AddWholeNumber(command, names, line.Cycles, "N", help, 0, MaxCycles)
        ->default_str("0, for ever")
        ->excludes("--still");
}

}  // namespace

void DefineCommandLine(CLI::App& app, TCommandLine& line)
{
    CLI::App* const play = app.add_subcommand(
        "play", "Scroll the board in this terminal until q or Ctrl-C; space pauses, + and - change the speed");
    DefineBoardOptions(*play, line.Board,
                       {"the terminal's width",
                        "one LED a character cell, a round dot; with --led-on or --led-off the "
                        "largest up to 9 that lets the text fill --height or the terminal"});
    DefineNetworkOptions(*play, line.Board);
    AddCycles(*play, line, "--cycles", "Passes of the marquee before it ends, 0 for ever");
    play->callback([&line] { line.Command = TCommand::Play; });

    CLI::App* const render =
        app.add_subcommand("render", "Write the board as a PNG picture or one marquee cycle as a GIF");
    DefineBoardOptions(*render, line.Board,
                       {"as wide as its text, up to 1920 pixels when it scrolls",
                        "the largest up to 9 that lets the text fill --height or 100 pixels"});
    render
        ->add_option("-o,--out", line.OutFile,
                     "FILE.png: the board at one position; FILE.gif: one full cycle; - for standard output")
        ->type_name("FILE");
    // The transform stores the listed spelling, so GIF arrives as gif. The default_str is help
    // text only: without the option, Format stays empty.
    render->add_option("--format", line.Format, "The picture's format, whatever the file name")
        ->transform(CLI::IsMember({"png", "gif"}, CLI::ignore_case).description(""))
        ->type_name("png|gif")
        ->default_str("the file name's extension, png for -");
    AddWholeNumber(*render, "--step", line.Step, "N", "Position of a PNG, in LED columns", 0,
                   std::numeric_limits<int>::max())
        ->default_str("where the text starts at the left edge");
    AddCycles(*render, line, "--cycles,--loop", "Passes of a GIF before it stops, 0 for ever");
    render->callback([&line] { line.Command = TCommand::Render; });
    // After the arguments, so that an unknown option is named before a missing command.
    app.final_callback([&line] {
        // CLI11 appends "is required" to this text, hence its closing comma.
        if (!line.Command) throw CLI::RequiredError("A command, play or render,");
    });
}

}  // namespace QuorventaTool
