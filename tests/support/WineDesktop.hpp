#pragma once
// The win32 build's programs under wine on a private X server, for tests on the Linux side that
// drive them with the X tools. The build is the one Win32Build.hpp finds; the wine prefix is
// the tests' own, made on first use. One such desktop runs at a time across the test processes: a
// prefix's wine session (its desktop process) would otherwise outlive one test's X server and
// meet the next one's.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "XDisplay.hpp"

namespace QvTest {

class TWineDesktop {
public:
    // Waits for its turn, then makes the prefix if need be and starts the X server, unless the
    // programs are to run without a display, as wine runs where there is none.
    explicit TWineDesktop(bool withXServer = true);
    // Ends the prefix's wine session, then the X server, then gives up its turn.
    ~TWineDesktop();
    TWineDesktop(const TWineDesktop&) = delete;
    TWineDesktop& operator=(const TWineDesktop&) = delete;

    bool Started() const { return reason_.empty(); }
    // Why it did not start: no win32 build, no wine, a prefix that could not be made, no X server.
    const std::string& Reason() const { return reason_; }
    // Empty without an X server.
    std::string Display() const { return server_ ? server_->Display() : ""; }

    // A program of the win32 build, by its file name ("ledboard.exe"), in the background, in the
    // folder (the current one when empty).
    std::unique_ptr<TXProgram> Start(const std::string& program, const std::vector<std::string>& arguments,
                                     const std::string& workingFolder = "") const;
    // The same to its end, or killed at the timeout.
    TProgramRun Run(const std::string& program, const std::vector<std::string>& arguments,
                    std::chrono::milliseconds timeout, const std::string& workingFolder = "") const;

private:
    int turn_ = -1;
    std::optional<TXServer> server_;
    std::string reason_;
};

// In a test body or SetUp: skips the test, with the reason, when the desktop did not start.
#define QV_SKIP_WITHOUT_WINE_DESKTOP(desktop)                         \
    do {                                                              \
        if (!(desktop).Started()) GTEST_SKIP() << (desktop).Reason(); \
    } while (false)

}  // namespace QvTest
