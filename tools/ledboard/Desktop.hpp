#pragma once
// The desktop the board's window opens on, one per target: an X display on Linux, which an option
// may name; the desktop system itself on Win32.
#include <CLI/CLI.hpp>

#include <memory>
#include <string>

#include <quorventa/Windows.hpp>

namespace Ledboard {

class TDesktopChoice {
public:
    // Adds the options that choose the desktop, where the target has any.
    explicit TDesktopChoice(CLI::App& app);
    // The chosen desktop's backend; raises EDisplayError naming what cannot be opened.
    std::unique_ptr<Windows::TWindowBackend> Open() const;

private:
    // What the options chose: the X display's name on Linux, unused on Win32.
    std::string choice_;
};

}  // namespace Ledboard
