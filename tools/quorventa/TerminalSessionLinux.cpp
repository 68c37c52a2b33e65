/*
 * Puts a terminal into raw mode on the alternate screen and back again. What must be restored lies
 * in file-level variables, because a signal handler is given no object. The constructor fills
 * them, installs the handlers and only then changes the terminal; the destructor restores the
 * terminal before it gives the handlers back. A first stop signal and a resize only set flags,
 * which the session's methods read from ordinary code.
 */
#include "TerminalSession.hpp"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include <quorventa/Sysutils.hpp>

namespace QuorventaTool {

namespace {

constexpr char EnterSequence[] = "\x1b[?1049h\x1b[?25l\x1b[2J";
constexpr char LeaveSequence[] = "\x1b[0m\x1b[?25h\x1b[?1049l";
constexpr std::array<int, 4> StopSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// What the signal path needs to restore the terminal, set before any handler is installed.
struct TSavedTerminal {
    int Input = -1;
    int Output = -1;
    termios Mode{};
    std::array<struct sigaction, StopSignals.size()> Handlers{};
};
TSavedTerminal saved;
volatile std::sig_atomic_t stopSignal = 0;
volatile std::sig_atomic_t resized = 0;
struct sigaction savedResizeHandler {};

// Async-signal-safe: write and tcsetattr only.
void RestoreTerminal()
{
    [[maybe_unused]] const ssize_t written = ::write(saved.Output, LeaveSequence, sizeof LeaveSequence - 1);
    ::tcsetattr(saved.Input, TCSANOW, &saved.Mode);
}

extern "C" void OnStopSignal(int signal)
{
    // _exit runs no destructors, so the terminal has to be restored here first; a second signal
    // that is SIGTERM (15) ends with status 143.
    if (stopSignal != 0) {
        RestoreTerminal();
        ::_exit(128 + signal);
    }
    stopSignal = signal;
}

extern "C" void OnResizeSignal(int) { resized = 1; }

void WriteAll(int fd, const char* text)
{
    // A write may take only part of the text, so the loop goes on from the first byte not yet
    // written.
    for (std::size_t left = std::strlen(text); left > 0;) {
        const ssize_t written = ::write(fd, text, left);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) throw Sysutils::EWriteError(std::string("Terminal output: ") + std::strerror(errno));
        text += written;
        left -= static_cast<std::size_t>(written);
    }
}

void InstallHandlers()
{
    struct sigaction action {};
    // The flags stay zero, without SA_RESTART, so a signal can break off a blocking call with
    // EINTR; WriteAll and ReadKeys then retry.
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < StopSignals.size(); ++i) ::sigaction(StopSignals[i], &action, &saved.Handlers[i]);
    action.sa_handler = OnResizeSignal;
    ::sigaction(SIGWINCH, &action, &savedResizeHandler);
}

void RemoveHandlers()
{
    for (std::size_t i = 0; i < StopSignals.size(); ++i) ::sigaction(StopSignals[i], &saved.Handlers[i], nullptr);
    ::sigaction(SIGWINCH, &savedResizeHandler, nullptr);
}

}  // namespace

TTerminalSession::TTerminalSession(int input, int output) : input_(input), output_(output)
{
    if (::isatty(input) != 1 || ::isatty(output) != 1)
        throw Sysutils::EInvalidOperation("play: standard input and output must be a terminal; render writes files");
    termios mode{};
    if (::tcgetattr(input, &mode) != 0)
        throw Sysutils::EInvalidOperation(std::string("play: cannot read the terminal's mode: ") +
                                          std::strerror(errno));
    saved.Input = input;
    saved.Output = output;
    saved.Mode = mode;
    // A flag left by an earlier session would stop or resize this one at once.
    stopSignal = 0;
    resized = 0;
    InstallHandlers();
    // Raw mode also turns off the terminal's own signal keys: Ctrl-C arrives through ReadKeys as
    // byte 3, not as SIGINT.
    termios raw = mode;
    ::cfmakeraw(&raw);
    try {
        if (::tcsetattr(input, TCSANOW, &raw) != 0)
            throw Sysutils::EInvalidOperation(std::string("play: cannot set raw mode: ") + std::strerror(errno));
        WriteAll(output, EnterSequence);
    } catch (...) {
        // The destructor does not run for a constructor that throws, so both steps are undone
        // here.
        RestoreTerminal();
        RemoveHandlers();
        throw;
    }
}

TTerminalSession::~TTerminalSession()
{
    RestoreTerminal();
    RemoveHandlers();
}

int TTerminalSession::StopSignal() const { return stopSignal; }

bool TTerminalSession::TakeResize()
{
    const bool happened = resized != 0;
    resized = 0;
    return happened;
}

bool TTerminalSession::ReadKeys(std::string& keys)
{
    keys.clear();
    pollfd ready{input_, POLLIN, 0};
    // A zero timeout makes poll return at once, and the loop reads until no input is left. Ready
    // without POLLIN means a hangup or an error, and a read of 0 bytes means end of input.
    while (::poll(&ready, 1, 0) > 0) {
        if (!(ready.revents & POLLIN)) return false;
        char buffer[64];
        const ssize_t count = ::read(input_, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        keys.append(buffer, static_cast<std::size_t>(count));
    }
    return true;
}

void TTerminalSession::Write(const std::string& text) const { WriteAll(output_, text.c_str()); }

}  // namespace QuorventaTool
