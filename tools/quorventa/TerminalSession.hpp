#pragma once
// The terminal as the player needs it: raw input, the alternate screen, no cursor. Everything is
// put back when the session ends, whatever ends it: a return, an exception, or a signal. The
// first SIGINT, SIGTERM, SIGHUP or SIGQUIT only asks the session to stop; a second one restores the
// terminal from the handler itself and ends the process.
namespace QuorventaTool {

class TTerminalSession {
public:
    // Raises EInvalidOperation unless both descriptors are terminals. One session at a time.
    TTerminalSession(int input, int output);
    ~TTerminalSession();
    TTerminalSession(const TTerminalSession&) = delete;
    TTerminalSession& operator=(const TTerminalSession&) = delete;

    // The signal that asked to stop, 0 for none.
    int StopSignal() const;
    // Reads the keys typed since the last call without waiting; true when one of them is q or
    // Ctrl-C, or when the terminal has gone.
    bool QuitKeyTyped();

private:
    int input_;
};

}  // namespace QuorventaTool
