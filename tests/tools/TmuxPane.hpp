#pragma once
// A program in a real terminal: a tmux server of the test's own, whose one pane runs the command
// from a shell that prints the command's exit status and then waits, so that the terminal's state
// after the command stays visible.
#include <sys/types.h>

#include <string>

namespace QvTest {

bool HasTmux();

class TTmuxPane {
public:
    // The command is a shell command line.
    TTmuxPane(const std::string& command, int columns, int rows);
    ~TTmuxPane();
    TTmuxPane(const TTmuxPane&) = delete;
    TTmuxPane& operator=(const TTmuxPane&) = delete;

    // The pane's text with its colours as escape sequences.
    std::string Contents() const;
    // The pane's text alone.
    std::string Text() const;
    std::string Format(const std::string& format) const;
    void SendKeys(const std::string& keys) const;
    void Resize(int columns, int rows) const;
    // The command: the one child of the pane's shell.
    pid_t CommandPid() const;
    // Whether the command has ended with the status, as the shell printed it.
    bool EndedWith(const std::string& status) const;

private:
    void Run(const std::string& command) const;

    std::string tmux_;
};

// The quorventa command with the arguments, as a shell command line.
std::string QuorventaCommandLine(const std::string& arguments);

}  // namespace QvTest
