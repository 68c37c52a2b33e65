// ledboard: the LED board in a resizable window of its own on the desktop.
#include <CLI/CLI.hpp>

#include <quorventa/Packages.hpp>
#include <quorventa/Quorventa.h>

#include "Board.hpp"
#include "BoardOptions.hpp"
#include "BoardSettings.hpp"
#include "BoardWindow.hpp"
#include "CommandRun.hpp"
#include "Desktop.hpp"
#include "LiveText.hpp"

namespace {

int Run(const QuorventaTool::TBoardOptions& options, const Ledboard::TDesktopChoice& desktop)
{
    // The package's units and those of the packages it requires; this thread becomes the UI thread.
    const Packages::TInitializedUnits units(Quorventa::Units);
    // Bad input is reported before a window opens.
    const QuorventaTool::TBoardSettings settings = QuorventaTool::ResolveBoardSettings(options, desktop.Area());
    QuorventaTool::TLiveText live(options, settings, "ledboard");
    Windows::SetWindowBackend(desktop.Open());
    QuorventaTool::TBoard board(settings);
    const QuorventaTool::TLiveText::TShownOn shown(live, board);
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
    QuorventaTool::TBoardOptions options;
    QuorventaTool::DefineBoardOptions(
        app, options,
        {"960 pixels", "the largest up to 9 that lets the text fill --height or a window 240 pixels high"});
    QuorventaTool::DefineNetworkOptions(app, options);
    const Ledboard::TDesktopChoice desktop(app);
    return QuorventaTool::RunCommand(app, argc, argv, [&] { return Run(options, desktop); });
}
