// What a step of `quorventa play`'s default board writes to a terminal of 200 x 50 cells, beside
// what the encoding before wrote for the same steps: a cursor position at each run of changed
// cells, the upper half block in every cell, each colour in a sequence of its own whenever it
// differs from the cell before. Bytes, not time: the terminal's own work grows with them.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <quorventa/OffscreenBackend.hpp>
#include <quorventa/TerminalBackend.hpp>

#include "Board.hpp"
#include "BoardSettings.hpp"

namespace {

constexpr int TerminalColumns = 200;
constexpr int TerminalRows = 50;
constexpr int Steps = 300;

// The encoding before, counted rather than written. Cells sit where the backend puts them; only
// how many bytes each run and colour took matters here.
class TEarlierEncoding {
public:
    std::int64_t Present(const Graphics::TPixelBuffer& pixels)
    {
        if (shadow_.size() != static_cast<std::size_t>(pixels.Width) * (pixels.Height + 1) / 2)
            shadow_.assign(static_cast<std::size_t>(pixels.Width) * (pixels.Height + 1) / 2, Unwritten);
        std::int64_t bytes = 0;
        std::uint64_t foreground = Unwritten;
        std::uint64_t background = Unwritten;
        for (int row = 0; 2 * row < pixels.Height; ++row) {
            int cursor = -1;
            for (int column = 0; column < pixels.Width; ++column) {
                const std::uint32_t upper = pixels.Row(2 * row)[column];
                const std::uint32_t lower = 2 * row + 1 < pixels.Height ? pixels.Row(2 * row + 1)[column] : NoPixel;
                std::uint64_t& shown = shadow_[static_cast<std::size_t>(row) * pixels.Width + column];
                const std::uint64_t cell = std::uint64_t{upper} << 32 | lower;
                if (shown == cell) continue;
                shown = cell;
                if (cursor != column) bytes += Text("\x1b[" + Number(Top + row + 1) + ";" + Number(column + 1) + "H");
                if (upper != foreground) bytes += Text("\x1b[38;2;" + Rgb(upper) + "m");
                if (lower != background) bytes += lower == NoPixel ? 5 : Text("\x1b[48;2;" + Rgb(lower) + "m");
                foreground = upper;
                background = lower;
                bytes += 3;
                cursor = column + 1;
            }
        }
        return bytes > 0 ? bytes + 4 : 0;
    }

    int Top = 0;

private:
    static constexpr std::uint32_t NoPixel = 0xFFFFFFFFu;
    static constexpr std::uint64_t Unwritten = ~std::uint64_t{0};

    static std::int64_t Text(const std::string& text) { return static_cast<std::int64_t>(text.size()); }
    static std::string Number(int value) { return std::to_string(value); }
    static std::string Rgb(std::uint32_t pixel)
    {
        return Number(pixel & 0xFF) + ";" + Number((pixel >> 8) & 0xFF) + ";" + Number((pixel >> 16) & 0xFF);
    }

    std::vector<std::uint64_t> shadow_;
};

void BM_TerminalStep(benchmark::State& state)
{
    const int output = ::memfd_create("terminal", 0);
    Windows::SetWindowBackend(Terminal::CreateBackend({output, TerminalColumns, TerminalRows}));
    {
        const QuorventaTool::TBoardSettings settings =
            QuorventaTool::ResolveBoardSettings({}, {TerminalColumns, 2 * TerminalRows});
        QuorventaTool::TBoard board(settings);
        TEarlierEncoding earlier;
        earlier.Top = (TerminalRows - (board.Height() + 1) / 2) / 2;
        earlier.Present(board.PaintPosition(0));
        const int steps = std::min(Steps, board.Scroller().GetLastPosition());
        std::int64_t bytes = 0;
        std::int64_t earlierBytes = 0;
        for (auto _ : state) {
            ::ftruncate(output, 0);
            ::lseek(output, 0, SEEK_SET);
            for (int position = 1; position <= steps; ++position)
                earlierBytes += earlier.Present(board.PaintPosition(position));
            bytes += ::lseek(output, 0, SEEK_CUR);
            earlier.Present(board.PaintPosition(0));
            ::lseek(output, 0, SEEK_SET);
        }
        const double stepCount = static_cast<double>(state.iterations()) * steps;
        state.counters["bytes_per_step"] = static_cast<double>(bytes) / stepCount;
        state.counters["earlier_bytes_per_step"] = static_cast<double>(earlierBytes) / stepCount;
        state.counters["x_earlier"] = static_cast<double>(bytes) / static_cast<double>(earlierBytes);
        state.counters["goal"] = 0.5;
        state.SetLabel("default board, " + std::to_string(board.Width()) + "x" + std::to_string(board.Height()) +
                       " px on " + std::to_string(TerminalColumns) + "x" + std::to_string(TerminalRows) + " cells");
    }
    Windows::SetWindowBackend(Offscreen::CreateBackend());
    ::close(output);
}
BENCHMARK(BM_TerminalStep)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
