// ledboard: the LED board in a resizable window of its own on the X display.
#include <CLI/CLI.hpp>

#include <string>

#include <quorventa/Packages.hpp>
#include <quorventa/Quorventa.h>
#include <quorventa/X11Backend.hpp>

#include "Board.hpp"
#include "BoardOptions.hpp"
#include "BoardSettings.hpp"
#include "BoardWindow.hpp"
#include "CommandRun.hpp"

namespace {

// The window's size when the options give none.
constexpr QuorventaTool::TBoardArea WindowArea{960, 240};

struct TLedboardLine {
    QuorventaTool::TBoardOptions Board;
    std::string Display;
};

int Run(const TLedboardLine& line)
{
    // The package's units and those of the packages it requires; this thread becomes the UI thread.
    const Packages::TInitializedUnits units(Quorventa::Units);
    // Bad input is reported before a window opens.
    const QuorventaTool::TBoardSettings settings = QuorventaTool::ResolveBoardSettings(line.Board, WindowArea);
    Windows::SetWindowBackend(X11::CreateBackend(line.Display));
    QuorventaTool::TBoard board(settings);
    Ledboard::TBoardWindow window(board, settings.Text);
    window.Run();
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    CLI::App app(
        "An LED message board in a window of its own: space pauses and resumes, + and - speed the "
        "marquee up and down, q or the close button quit.",
        "ledboard");
    TLedboardLine line;
    QuorventaTool::DefineBoardOptions(app, line.Board, {"960 pixels", "a window 240 pixels high"});
    app.add_option("--display", line.Display, "The X display, by default the one $DISPLAY names")->type_name("NAME");
    return QuorventaTool::RunCommand(app, argc, argv, [&line] { return Run(line); });
}
