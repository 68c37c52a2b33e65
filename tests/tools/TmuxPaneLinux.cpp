/*
 * Drives a program in a terminal by running tmux commands through the shell. The constructor
 * starts a detached session named "board" on a server of its own, and the other methods address
 * that session by name through the same command prefix. Commands that only act discard their
 * output, while those that ask something read it back through a pipe. The exit status of the
 * program is found by searching the pane's text for a mark that the pane's shell prints. The
 * destructor ends the server and with it whatever still runs in the pane.
 */
#include "TmuxPane.hpp"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace QvTest {

namespace {

constexpr const char* ExitMark = "command-exit=";

std::string Capture(const std::string& command)
{
    std::string text;
    // The pipe is closed on every way out, which also waits for the command to end.
    const std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe) return text;
    char buffer[4096];
    for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) text.append(buffer, count);
    return text;
}

// Each pane a server of its own, so that panes of one test program never meet.
std::string NewServerName()
{
    static std::atomic<int> count{0};
    return "qv-test-" + std::to_string(::getpid()) + "-" + std::to_string(count++);
}

}  // namespace

bool HasTmux() { return std::system("tmux -V >/dev/null 2>&1") == 0; }

// The empty configuration file keeps the user's own tmux settings out of the tests.
TTmuxPane::TTmuxPane(const std::string& command, int columns, int rows)
    : tmux_("tmux -f /dev/null -L " + NewServerName() + " ")
{
    // The single quotes leave $? for the pane's shell to expand, after the command has ended. The
    // command must therefore contain no single quote itself. The sleep keeps the pane open for a
    // minute.
    Run("new-session -d -s board -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " '" + command +
        "; echo " + ExitMark + "$?; sleep 60'");
}

TTmuxPane::~TTmuxPane() { Run("kill-server"); }

std::string TTmuxPane::Contents() const { return Capture(tmux_ + "capture-pane -p -e -t board"); }

std::string TTmuxPane::Text() const { return Capture(tmux_ + "capture-pane -p -t board"); }

std::string TTmuxPane::Format(const std::string& format) const
{
    std::string value = Capture(tmux_ + "display-message -p -t board '" + format + "'");
    if (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
}

void TTmuxPane::SendKeys(const std::string& keys) const { Run("send-keys -t board " + keys); }

void TTmuxPane::Resize(int columns, int rows) const
{
    Run("resize-window -t board -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

pid_t TTmuxPane::CommandPid() const
{
    const std::string shell = Format("#{pane_pid}");
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        // The file starts with process number, name, state and parent number. Entries of /proc
        // that are not processes have no such file and fail the read, so they are passed over.
        std::ifstream stat(entry.path() / "stat");
        std::string pid, name, state, parent;
        if (stat >> pid >> name >> state >> parent && parent == shell) return std::stoi(pid);
    }
    return -1;
}

bool TTmuxPane::EndedWith(const std::string& status) const
{
    // The line break makes the status match whole: "13" is not found in "command-exit=130".
    return Text().find(ExitMark + status + "\n") != std::string::npos;
}

void TTmuxPane::Run(const std::string& command) const { std::system((tmux_ + command + " >/dev/null 2>&1").c_str()); }

std::string QuorventaCommandLine(const std::string& arguments)
{
    return std::string(QV_QUORVENTA_COMMAND) + " " + arguments;
}

}  // namespace QvTest
