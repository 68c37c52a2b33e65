#include "Desktop.hpp"

#include <quorventa/CanvasBackend.hpp>

namespace Ledboard {

TDesktopChoice::TDesktopChoice(CLI::App&) {}

std::unique_ptr<Windows::TWindowBackend> TDesktopChoice::Open() const { return Canvas::CreateBackend(); }

// The canvas is the board's picture, pixel for pixel the one quorventa render writes.
QuorventaTool::TBoardArea TDesktopChoice::Area() const { return QuorventaTool::PictureArea; }

}  // namespace Ledboard
