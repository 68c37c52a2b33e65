#include "Player.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <exception>
#include <optional>
#include <string>

#include <quorventa/Forms.hpp>
#include <quorventa/TerminalBackend.hpp>

#include "Board.hpp"
#include "BoardSettings.hpp"
#include "LiveText.hpp"
#include "MarqueeKeys.hpp"
#include "MessageText.hpp"
#include "TerminalSession.hpp"
#include "TerminalSize.hpp"

namespace QuorventaTool {

namespace {

// Keys and signals are looked at between messages, at least this often.
constexpr Windows::DWORD PollMs = 50;
constexpr auto HintTime = std::chrono::seconds(2);
constexpr const char* Hint = "q quits, space pauses, + and - change the speed";
constexpr char CtrlC = 0x03;
constexpr int InterruptedStatus = 128 + SIGINT;

using TClock = std::chrono::steady_clock;

// The keys come from the terminal, also when the text came through standard input.
class TKeyboard {
public:
    explicit TKeyboard(bool textOnInput)
        : fd_(textOnInput ? ::open("/dev/tty", O_RDONLY | O_CLOEXEC) : STDIN_FILENO), owned_(textOnInput)
    {
    }
    ~TKeyboard()
    {
        if (owned_ && fd_ >= 0) ::close(fd_);
    }
    TKeyboard(const TKeyboard&) = delete;
    TKeyboard& operator=(const TKeyboard&) = delete;

    int Fd() const { return fd_; }

private:
    const int fd_;
    const bool owned_;
};

// The hint below the board for its first seconds, on the terminal's last row when the board
// leaves that row free.
class THint {
public:
    THint(TTerminalSession& session, const TTerminalSize& terminal, int boardRows) : session_(session)
    {
        if (boardRows >= terminal.Rows) return;
        row_ = "\x1b[" + std::to_string(terminal.Rows) + ";1H\x1b[0m";
        session_.Write(row_ + std::string(Hint).substr(0, static_cast<std::size_t>(terminal.Columns)));
        shownUntil_ = TClock::now() + HintTime;
    }
    THint(const THint&) = delete;
    THint& operator=(const THint&) = delete;

    // A board that ends sooner leaves the screen with the hint on it: the terminal's own screen
    // comes back then.
    void RemoveWhenDue()
    {
        if (!shownUntil_ || TClock::now() < *shownUntil_) return;
        shownUntil_.reset();
        session_.Write(row_ + "\x1b[2K");
    }

private:
    TTerminalSession& session_;
    std::string row_;
    std::optional<TClock::time_point> shownUntil_;
};

enum class TMarqueeEnd { Done, Resized };

struct TMarqueeResult {
    TMarqueeEnd End = TMarqueeEnd::Done;
    int Status = 0;
};

// Runs one board until something ends it; counts the passes by the position's wraps to 0.
class TMarquee {
public:
    TMarquee(TTerminalSession& session, TBoard& board, int passes) : session_(session), board_(board), passes_(passes)
    {
    }

    TMarqueeResult Run(THint* hint)
    {
        board_.Start();
        std::exception_ptr failure;
        Forms::Application->OnException = [&failure](std::exception_ptr error) { failure = error; };
        std::optional<TMarqueeResult> result;
        while (!result && !failure) {
            Forms::Application->HandleMessage(PollMs);
            if (hint) hint->RemoveWhenDue();
            result = Outcome();
        }
        Forms::Application->OnException = nullptr;
        if (failure) std::rethrow_exception(failure);
        return *result;
    }

private:
    std::optional<TMarqueeResult> Outcome()
    {
        if (const int signal = session_.StopSignal()) return TMarqueeResult{TMarqueeEnd::Done, 128 + signal};
        if (session_.TakeResize()) return TMarqueeResult{TMarqueeEnd::Resized, 0};
        std::string keys;
        if (!session_.ReadKeys(keys)) return TMarqueeResult{};
        for (const char key : keys) {
            if (key == 'q' || key == 'Q') return TMarqueeResult{};
            if (key == CtrlC) return TMarqueeResult{TMarqueeEnd::Done, InterruptedStatus};
            SteerMarquee(board_.Scrollers(), key);
        }
        const int position = board_.Scroller().GetPosition();
        if (position < lastPosition_) ++wraps_;
        lastPosition_ = position;
        if (passes_ > 0 && wraps_ >= passes_) return TMarqueeResult{};
        return std::nullopt;
    }

    TTerminalSession& session_;
    TBoard& board_;
    const int passes_;
    int lastPosition_ = 0;
    int wraps_ = 0;
};

// The built-in LEDs one to a cell, drawn round, unless the LEDs' pictures or size are the user's.
bool ShowsLedPerCell(const TBoardOptions& board) { return !board.LedSize && !board.LedOnFile && !board.LedOffFile; }

}  // namespace

int Play(const TCommandLine& line)
{
    const TKeyboard keyboard(ReadsStandardInput(line.Board));
    TTerminalSize terminal = QueryTerminalSize(STDOUT_FILENO);
    const bool ledPerCell = ShowsLedPerCell(line.Board);
    // Bad input is reported before the terminal changes.
    TBoardSettings settings = ResolveBoardSettings(line.Board, BoardAreaOf(terminal, ledPerCell));
    TLiveText live(line.Board, settings, "quorventa");
    TTerminalSession session(keyboard.Fd(), STDOUT_FILENO);
    const Terminal::TCellShape shape = ledPerCell ? Terminal::TCellShape::Dots : Terminal::TCellShape::HalfBlocks;
    for (bool first = true;; first = false) {
        Windows::SetWindowBackend(Terminal::CreateBackend(
            {STDOUT_FILENO, terminal.Columns, terminal.Rows, shape, Graphics::ColorToRGB(settings.Color)}));
        TBoard board(settings);
        const TLiveText::TShownOn shown(live, board);
        std::optional<THint> hint;
        const int boardRows =
            (board.Scroller().GetHeight() + Terminal::PixelRowsPerCell(shape) - 1) / Terminal::PixelRowsPerCell(shape);
        if (first) hint.emplace(session, terminal, boardRows);
        TMarquee marquee(session, board, line.Cycles.value_or(0));
        const TMarqueeResult result = marquee.Run(hint ? &*hint : nullptr);
        if (result.End == TMarqueeEnd::Done) return result.Status;
        session.Write("\x1b[0m\x1b[2J");
        terminal = QueryTerminalSize(STDOUT_FILENO);
        RefitBoardSettings(settings, line.Board, BoardAreaOf(terminal, ledPerCell));
    }
}

}  // namespace QuorventaTool
