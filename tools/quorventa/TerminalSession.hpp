#pragma once
// The terminal as the player needs it: raw input, the alternate screen, no cursor. Everything is
// put back when the session ends, whatever ends it: a return, an exception, or a signal. The
// first SIGINT, SIGTERM, SIGHUP or SIGQUIT only asks the session to stop; a second one restores the
// terminal from the handler itself and ends the process. SIGWINCH is noted for the player.
#include <string>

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
    // Whether the terminal changed its size since the last call.
    bool TakeResize();
    // The keys typed since the last call, without waiting; false when the terminal has gone.
    bool ReadKeys(std::string& keys);
    // Writes all of text to the terminal; EWriteError if it cannot.
    void Write(const std::string& text) const;

private:
    int input_;
    int output_;
};

}  // namespace QuorventaTool
