#include "Render.hpp"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include <quorventa/Sysutils.hpp>

#include "Board.hpp"
#include "BoardSettings.hpp"
#include "CommandRun.hpp"
#include "Console.hpp"
#include "EndingSignals.hpp"
#include "GifFile.hpp"
#include "OptionErrors.hpp"
#include "ProgressBar.hpp"

namespace QuorventaTool {

namespace {

enum class TOutputKind { Png, Gif };

constexpr const char* StandardOutput = "-";

// Pictures are rendered the same everywhere, in PictureArea: no terminal sets their size. The
// default text in DejaVu Sans, 14 rows and 247 columns, gets LEDs of 6 pixels and fits the width
// whole.

TOutputKind OutputKind(const TCommandLine& line)
{
    if (line.OutFile.empty()) Refuse("--out", "the file to write is required (- for standard output)");
    TOutputKind kind = TOutputKind::Png;
    if (line.Format)
        kind = *line.Format == "gif" ? TOutputKind::Gif : TOutputKind::Png;
    else if (Sysutils::EndsWithText(line.OutFile, ".gif"))
        kind = TOutputKind::Gif;
    else if (line.OutFile != StandardOutput && !Sysutils::EndsWithText(line.OutFile, ".png"))
        Refuse("--out", Sysutils::Quoted(line.OutFile) + " ends in neither .png nor .gif, and no --format names one");
    if (kind == TOutputKind::Gif && line.Step) Refuse("--step", "a GIF holds every position; --step is for a PNG");
    if (kind == TOutputKind::Png && line.Cycles) Refuse("--cycles", "a PNG holds one picture; --cycles is for a GIF");
    if (line.Board.Follow == StandardOutput)
        Refuse("--follow", "a picture takes standard input once: give it with --text-file -");
    if (line.OutFile == StandardOutput && IsTerminal(stdout))
        Refuse("--out", "standard output is a terminal; send the picture to a file or a pipe");
    return kind;
}

// A file is written aside and renamed into place when complete; standard output takes the
// bytes as they come.
class TOutput {
public:
    explicit TOutput(const std::string& name)
    {
        // A null file_ means standard output in Write and Commit.
        if (name != StandardOutput) file_ = std::make_unique<Sysutils::TFileAside>(name);
    }

    void Write(std::string_view bytes)
    {
        if (file_)
            file_->Write(bytes);
        else
            std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    void Commit()
    {
        if (file_)
            file_->Commit();
        else
            FlushOutput();
    }

private:
    std::unique_ptr<Sysutils::TFileAside> file_;
};

// Paint draws the same window as a scroll step, so the pictures need no scroll thread and no clock.
void RenderPng(TBoard& board, TOutput& output, std::optional<int> step)
{
    if (step && *step > board.LastPosition())
        Refuse("--step", std::to_string(*step) + " is past the last position, " + std::to_string(board.LastPosition()) +
                             ", of this board's cycle");
    const Graphics::TPixelBuffer window =
        step ? ForOption("--step", [&] { return board.PaintPosition(*step); }) : board.PaintTextPosition();
    Graphics::TBitmap picture;
    picture.SetSize(window.Width, window.Height);
    for (int y = 0; y < window.Height; ++y)
        std::memcpy(picture.ScanLine(y), window.Row(y), sizeof(std::uint32_t) * window.Width);
    std::ostringstream bytes;
    picture.SaveToPngStream(bytes);
    output.Write(bytes.view());
}

int GifDelay(int interval)
{
    if (interval >= MinGifDelayMs) return interval;
    ReportNote("--interval " + std::to_string(interval) + " is raised to " + std::to_string(MinGifDelayMs) +
               " ms in a GIF, which viewers show no faster");
    return MinGifDelayMs;
}

void RenderGif(TBoard& board, TOutput& output, const TCommandLine& line)
{
    TProgressBar progress;
    TGifAnimation animation;
    animation.Width = board.Width();
    animation.Height = board.Height();
    // A still board is a still picture, even where its text runs past the board's edge.
    animation.FrameCount = board.Scroller().GetScrolled() ? board.LastPosition() + 1 : 1;
    animation.DelayMs = GifDelay(board.Interval());
    animation.Passes = line.Cycles.value_or(0);
    animation.DrawFrame = [&board](int frame) { return board.PaintFrame(frame); };
    animation.OnProgress = [&progress](int done, int total) { progress.Update(done, total); };
    ForOption("--out", [&] { EncodeGif(animation, [&output](std::string_view bytes) { output.Write(bytes); }); });
}

// An output that cannot be made fails at run time whatever the reason, named as its option.
TOutput OpenOutput(const std::string& fileName)
{
    try {
        return TOutput(fileName);
    } catch (const Sysutils::EWriteError& error) {
        throw Sysutils::EWriteError("--out: " + error.Message());
    }
}

}  // namespace

int Render(const TCommandLine& line)
{
    const TTemporariesRemovedOnSignals removedOnSignals;
    const TOutputKind kind = OutputKind(line);
    const TBoardSettings settings = ResolveBoardSettings(line.Board, PictureArea);
    TBoard board(settings);
    TOutput output = OpenOutput(line.OutFile);
    if (kind == TOutputKind::Png)
        RenderPng(board, output, line.Step);
    else
        RenderGif(board, output, line);
    output.Commit();
    return 0;
}

}  // namespace QuorventaTool
