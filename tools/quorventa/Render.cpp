#include "Render.hpp"

#include <unistd.h>

#include <array>
#include <csignal>
#include <cstring>
#include <string>

#include "Board.hpp"
#include "BoardSettings.hpp"
#include "GifFile.hpp"
#include "OptionErrors.hpp"
#include "ProgressBar.hpp"
#include "TerminalSize.hpp"

namespace QuorventaTool {

namespace {

enum class TOutputKind { Png, Gif };

constexpr std::array<int, 3> EndingSignals{SIGINT, SIGTERM, SIGHUP};

extern "C" void OnEndingSignal(int signal)
{
    Sysutils::TFileAside::RemovePendingTemporaries();
    ::_exit(128 + signal);
}

// While rendering, a signal that ends the command takes the half-written file with it: the
// target stays as it was and the status is 128 + the signal.
class TTemporariesRemovedOnSignals {
public:
    TTemporariesRemovedOnSignals()
    {
        struct sigaction action {};
        action.sa_handler = OnEndingSignal;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < EndingSignals.size(); ++i) ::sigaction(EndingSignals[i], &action, &saved_[i]);
    }
    ~TTemporariesRemovedOnSignals()
    {
        for (std::size_t i = 0; i < EndingSignals.size(); ++i) ::sigaction(EndingSignals[i], &saved_[i], nullptr);
    }
    TTemporariesRemovedOnSignals(const TTemporariesRemovedOnSignals&) = delete;
    TTemporariesRemovedOnSignals& operator=(const TTemporariesRemovedOnSignals&) = delete;

private:
    std::array<struct sigaction, EndingSignals.size()> saved_{};
};

TOutputKind OutputKind(const TCommandLine& line)
{
    if (Sysutils::EndsWithText(line.OutFile, ".png")) return TOutputKind::Png;
    if (!Sysutils::EndsWithText(line.OutFile, ".gif"))
        Refuse("--out", Sysutils::Quoted(line.OutFile) + " ends in neither .png nor .gif");
    if (line.Step) Refuse("--step", "a GIF holds every position; --step is for a .png");
    return TOutputKind::Gif;
}

// Paint draws the same window as a scroll step, so the pictures need no scroll thread and no clock.
void RenderPng(TBoard& board, const std::string& fileName, int step)
{
    const Graphics::TPixelBuffer window = ForOption("--step", [&] { return board.PaintPosition(step); });
    Graphics::TBitmap picture;
    picture.SetSize(window.Width, window.Height);
    for (int y = 0; y < window.Height; ++y)
        std::memcpy(picture.ScanLine(y), window.Row(y), sizeof(std::uint32_t) * window.Width);
    ForOption("--out", [&] { picture.SaveToFile(fileName); });
}

void RenderGif(TBoard& board, const std::string& fileName)
{
    TProgressBar progress;
    TGifAnimation animation;
    animation.Width = board.Width();
    animation.Height = board.Height();
    animation.FrameCount = board.LastPosition() + 1;
    animation.DelayMs = board.Interval();
    animation.DrawFrame = [&board](int frame) { return board.PaintPosition(frame); };
    animation.OnProgress = [&progress](int done, int total) { progress.Update(done, total); };
    ForOption("--out", [&] { WriteGif(fileName, animation); });
}

}  // namespace

int Render(const TCommandLine& line)
{
    const TTemporariesRemovedOnSignals removedOnSignals;
    const TOutputKind kind = OutputKind(line);
    const TBoardSettings settings = ResolveBoardSettings(line.Board, BoardAreaOf(QueryTerminalSize(STDOUT_FILENO)));
    TBoard board = ForOption("the board", [&] { return TBoard(settings); });
    if (kind == TOutputKind::Png)
        RenderPng(board, line.OutFile, line.Step.value_or(0));
    else
        RenderGif(board, line.OutFile);
    return 0;
}

}  // namespace QuorventaTool
