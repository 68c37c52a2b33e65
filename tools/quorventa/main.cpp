// quorventa: the LED board in a terminal (play) or as a PNG or GIF file (render).
#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <string>

#include "CommandLine.hpp"
#include "Player.hpp"
#include "Render.hpp"

#include <Packages.hpp>
#include <Quorventa.h>

namespace {

constexpr int BadInput = 2;
constexpr int Failure = 1;

int Complain(const std::string& message, int status)
{
    std::fprintf(stderr, "quorventa: %s\n", message.c_str());
    return status;
}

int Run(const QuorventaTool::TCommandLine& line)
{
    // The package's units and those of the packages it requires; this thread becomes the UI thread.
    const Packages::TInitializedUnits units(Quorventa::Units);
    return line.Command == QuorventaTool::TCommand::Play ? QuorventaTool::Play(line) : QuorventaTool::Render(line);
}

}  // namespace

int main(int argc, char** argv)
{
    CLI::App app("An LED message board: play it in this terminal, or render it as a PNG or GIF.", "quorventa");
    QuorventaTool::TCommandLine line;
    QuorventaTool::DefineCommandLine(app, line);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& help) {
        return app.exit(help);
    } catch (const CLI::ParseError& error) {
        return Complain(error.what(), BadInput);
    }
    try {
        return Run(line);
    } catch (const Sysutils::Exception& error) {
        return Complain(error.Message(), BadInput);
    } catch (const std::exception& error) {
        return Complain(error.what(), Failure);
    }
}
