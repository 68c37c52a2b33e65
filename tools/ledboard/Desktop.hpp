#pragma once
// The desktop the board's window opens on, one per target: an X display on Linux, which an option
// may name; the desktop system itself on Win32; the page's canvas on the web.
#include <CLI/CLI.hpp>

#include <memory>
#include <string>

#include <quorventa/Windows.hpp>

#include "BoardSettings.hpp"

namespace Ledboard {

// A desktop window's size when the options give none.
constexpr QuorventaTool::TBoardArea WindowArea{960, 240};

class TDesktopChoice {
public:
    // Adds the options that choose the desktop, where the target has any.
    explicit TDesktopChoice(CLI::App& app);
    // The chosen desktop's backend; raises EDisplayError naming what cannot be opened.
    std::unique_ptr<Windows::TWindowBackend> Open() const;
    // The board's room when the options give it no size: a window's default size on a desktop,
    // the text's picture as quorventa render makes it on a page's canvas.
    QuorventaTool::TBoardArea Area() const;

private:
    // What the options chose: the X display's name on Linux, unused on Win32.
    std::string choice_;
};

}  // namespace Ledboard
