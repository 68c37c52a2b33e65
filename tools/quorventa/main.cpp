// quorventa: the LED board in a terminal (play) or as a PNG or GIF file (render).
#include <CLI/CLI.hpp>

#include "CommandLine.hpp"
#include "CommandRun.hpp"
#include "Player.hpp"
#include "Render.hpp"

#include <quorventa/Packages.hpp>
#include <quorventa/Quorventa.h>

namespace {

int Run(const QuorventaTool::TCommandLine& line)
{
    // The package's units and those of the packages it requires; this thread becomes the UI thread.
    const Packages::TInitializedUnits units(Quorventa::Units);
    return *line.Command == QuorventaTool::TCommand::Play ? QuorventaTool::Play(line) : QuorventaTool::Render(line);
}

}  // namespace

int main(int argc, char** argv)
{
    CLI::App app("An LED message board: play it in this terminal, or render it as a PNG or GIF.", "quorventa");
    QuorventaTool::TCommandLine line;
    QuorventaTool::DefineCommandLine(app, line);
    return QuorventaTool::RunCommand(app, argc, argv, [&line] { return Run(line); });
}
