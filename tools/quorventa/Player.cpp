#include "Player.hpp"

#include <unistd.h>

#include <exception>

#include <quorventa/Forms.hpp>
#include <quorventa/TerminalBackend.hpp>

#include "Board.hpp"
#include "BoardSettings.hpp"
#include "OptionErrors.hpp"
#include "TerminalSession.hpp"
#include "TerminalSize.hpp"

namespace QuorventaTool {

namespace {

// Keys and signals are looked at between messages, at least this often.
constexpr Windows::DWORD PollMs = 50;

// An error inside a message handler (the terminal's output failing, say) ends the player.
int RunMarquee(TTerminalSession& session, TBoard& board)
{
    board.Start();
    std::exception_ptr failure;
    Forms::Application->OnException = [&failure](std::exception_ptr error) { failure = error; };
    while (!session.StopSignal() && !failure && !session.QuitKeyTyped()) Forms::Application->HandleMessage(PollMs);
    Forms::Application->OnException = nullptr;
    if (failure) std::rethrow_exception(failure);
    return session.StopSignal() ? 128 + session.StopSignal() : 0;
}

}  // namespace

int Play(const TCommandLine& line)
{
    const TTerminalSize terminal = QueryTerminalSize(STDOUT_FILENO);
    // Bad input is reported before the terminal changes.
    const TBoardSettings settings = ResolveBoardSettings(line.Board, BoardAreaOf(terminal));
    TTerminalSession session(STDIN_FILENO, STDOUT_FILENO);
    Windows::SetWindowBackend(Terminal::CreateBackend({STDOUT_FILENO, terminal.Columns, terminal.Rows}));
    TBoard board = ForOption("the board", [&] { return TBoard(settings); });
    return RunMarquee(session, board);
}

}  // namespace QuorventaTool
