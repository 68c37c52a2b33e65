/*
 * Opens the board on the Win32 desktop, with no options and the default window size.
 */
#include "Desktop.hpp"

#include <quorventa/Win32Backend.hpp>

namespace Ledboard {

TDesktopChoice::TDesktopChoice(CLI::App&) {}

std::unique_ptr<Windows::TWindowBackend> TDesktopChoice::Open() const { return Win32::CreateBackend(); }

QuorventaTool::TBoardArea TDesktopChoice::Area() const { return WindowArea; }

}  // namespace Ledboard
