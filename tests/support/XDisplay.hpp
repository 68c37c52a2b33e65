#pragma once
// A private X server for tests of desktop programs, and the standard X tools (xdotool, xwd) to
// find their windows, resize them, type into them and photograph them.
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <quorventa/Graphics.hpp>

#include "Programs.hpp"

namespace QvTest {

// A program running in the background, with DISPLAY set to the display (the environment otherwise
// as the test's), standard input from /dev/null and its output and errors caught in files. It ends
// with this object, or with the thread that started it should that thread die first.
class TXProgram {
public:
    // The program is looked up on PATH unless its name holds a '/'; keptDescriptor, unless -1, stays
    // open in the program under its number. An empty display leaves DISPLAY as it is. A program that
    // cannot be found or started raises std::runtime_error naming it.
    TXProgram(const std::string& display, const std::string& program, const std::vector<std::string>& arguments,
              int keptDescriptor = -1);
    ~TXProgram();
    TXProgram(const TXProgram&) = delete;
    TXProgram& operator=(const TXProgram&) = delete;

    bool Running();
    // The exit code, 128 + the signal for a program a signal ended; none if it still runs at the timeout.
    std::optional<int> Wait(std::chrono::milliseconds timeout);
    // A POSIX signal, as a terminal's keys or kill send it.
    void Signal(int signal) const;
    // SIGTERM, then SIGKILL if it has not ended after a grace period; gives the exit code.
    int Kill();
    std::string Output() const { return capture_.Read("stdout"); }
    std::string Errors() const { return capture_.Read("stderr"); }

private:
    TScratchFolder capture_;
    pid_t pid_ = -1;
    std::optional<int> exitCode_;
};

// Waits for the program's end, killing it at the timeout, and gives its exit code, output and
// errors; a program killed so says it in its errors, by the name given.
TProgramRun Finish(TXProgram& program, const std::string& name, std::chrono::milliseconds timeout);

// Xvfb with one 1024x768 screen of 24 bits, reached through its local socket only, on a display
// number it picks itself; it ends with this object.
class TXServer {
public:
    explicit TXServer(std::chrono::milliseconds startTimeout = std::chrono::seconds(10));

    bool Started() const { return xvfb_.has_value(); }
    // ":7" and the like; empty unless started.
    const std::string& Display() const { return display_; }
    // Why it did not start: Xvfb missing, ended early with its errors, or silent until the timeout.
    const std::string& Reason() const { return reason_; }
    // Ends the server under its clients, whose connections break.
    void Kill() { xvfb_->Kill(); }

private:
    std::optional<TXProgram> xvfb_;
    std::string display_;
    std::string reason_;
};

// In a test body or SetUp: skips the test, with the reason, when the server did not start.
#define QV_SKIP_WITHOUT_X_SERVER(server)                                               \
    do {                                                                               \
        if (!(server).Started()) GTEST_SKIP() << "no X server: " << (server).Reason(); \
    } while (false)

// The id of a visible window whose name holds the text, matched as plain text regardless of case
// (as xdotool matches names); empty if none appears before the timeout.
std::string FindWindow(const std::string& display, const std::string& nameText, std::chrono::milliseconds timeout);

// The window's inside, without its border, at its size in 0x00BBGGRR pixels; false with the reason
// in error when xwd fails or writes what ReadXwd refuses.
bool Screenshot(const std::string& display, const std::string& windowId, Graphics::TBitmap& picture,
                std::string& error);

// The keys as xdotool names them ("a", "Return", "ctrl+q"), sent to the window as synthetic events,
// which some programs ignore.
testing::AssertionResult SendKeys(const std::string& display, const std::string& windowId,
                                  const std::vector<std::string>& keys);

// The same keys through the X server's test extension after the window takes the keyboard's focus,
// as a keyboard presses them, modifiers included: what programs get that ignore synthetic events or
// keep the modifiers' state themselves (wine's).
testing::AssertionResult PressKeys(const std::string& display, const std::string& windowId,
                                   const std::vector<std::string>& keys);

// What a window manager sends when the window's close button is pressed: WM_DELETE_WINDOW.
testing::AssertionResult PressCloseButton(const std::string& display, const std::string& windowId);

// Returns once the server has the window at the new size; no window manager is needed.
testing::AssertionResult ResizeWindow(const std::string& display, const std::string& windowId, int width, int height);

}  // namespace QvTest
