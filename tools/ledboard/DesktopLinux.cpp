/*
 * Puts the board's window on an X display.
 */
#include "Desktop.hpp"

#include <quorventa/X11Backend.hpp>

namespace Ledboard {

TDesktopChoice::TDesktopChoice(CLI::App& app)
{
    // Parsing writes into choice_ later, so this object must stay in place until then.
    app.add_option("--display", choice_, "The X display, by default the one $DISPLAY names")->type_name("NAME");
}

std::unique_ptr<Windows::TWindowBackend> TDesktopChoice::Open() const { return X11::CreateBackend(choice_); }

QuorventaTool::TBoardArea TDesktopChoice::Area() const { return WindowArea; }

}  // namespace Ledboard
