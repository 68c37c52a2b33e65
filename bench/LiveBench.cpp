// Live boards as the tools run them, on the offscreen backend. Follow latency: a still board fed
// by lines on a pipe, as `--follow -` reads standard input; the time from a line written to the
// paint that shows it, median of 100 lines, beside its bound of one scroll interval plus 10 ms.
// Clock CPU: the same scrolling board for a few seconds with and without a clock feed (one
// ReplaceText a second), the CPU of the whole process per second of each, beside the bound of
// 1.2 times the plain board (the bound is for 60 s; a shorter run holds more rebuilds a second).
#include <sys/resource.h>
#include <unistd.h>

#include <ext/stdio_filebuf.h>

#include <algorithm>
#include <chrono>
#include <istream>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include <quorventa/Forms.hpp>

#include "Board.hpp"
#include "BoardSettings.hpp"
#include "Feeds.hpp"

namespace {

using TClock = std::chrono::steady_clock;
constexpr int Lines = 100;
constexpr auto ClockSpan = std::chrono::seconds(3);

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

QuorventaTool::TBoardSettings Board(bool still, const std::string& text)
{
    QuorventaTool::TBoardOptions options;
    options.Text = text;
    options.Width = 960;
    options.Height = 140;
    options.Still = still;
    options.Interval = 10;
    return QuorventaTool::ResolveBoardSettings(options, {});
}

void BM_FollowLatency(benchmark::State& state)
{
    for (auto _ : state) {
        const QuorventaTool::TBoardSettings settings = Board(true, "waiting");
        QuorventaTool::TBoard board(settings);
        Ledscroller::TLedScroller& scroller = board.Scroller();
        int fds[2];
        if (::pipe(fds) != 0) state.SkipWithError("no pipe");
        __gnu_cxx::stdio_filebuf<char> buffer(fds[0], std::ios::in);
        std::istream input(&buffer);
        std::string shown;
        BoardFeeds::TFeedInbox inbox(
            [&](const std::string& text) {
                scroller.SetText(System::AnsiString(text));
                shown = text;
            },
            [](const std::string&) {});
        const auto feed = BoardFeeds::FollowLines(input, "pipe", 1 << 20, inbox.Outbox());
        std::vector<double> latencies;
        for (int i = 0; i < Lines; ++i) {
            const std::string line = "Line " + std::to_string(i) + "\n";
            const auto written = TClock::now();
            [[maybe_unused]] const ssize_t done = ::write(fds[1], line.data(), line.size());
            while (shown != line.substr(0, line.size() - 1) || Windows::PendingMessageCount() > 0)
                Forms::Application->HandleMessage(100);
            latencies.push_back(std::chrono::duration<double, std::milli>(TClock::now() - written).count());
        }
        ::close(fds[1]);
        std::nth_element(latencies.begin(), latencies.begin() + Lines / 2, latencies.end());
        const double median = latencies[Lines / 2];
        const double bound = board.Interval() + 10.0;
        state.SetIterationTime(median / 1000);
        state.counters["median_ms"] = median;
        state.counters["bound_ms"] = bound;
        state.counters["x_bound"] = median / bound;
    }
    state.SetLabel("still 960x140 board, lines on a pipe; bound one scroll interval (10 ms) plus 10 ms");
}
BENCHMARK(BM_FollowLatency)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// CPU seconds per second of the board scrolling, with a clock feed replacing its text or without.
double ScrollingCpu(bool withClock)
{
    const QuorventaTool::TBoardSettings settings = Board(false, "Now 12:34:56 on the board");
    QuorventaTool::TBoard board(settings);
    Ledscroller::TLedScroller& scroller = board.Scroller();
    BoardFeeds::TFeedInbox inbox([&](const std::string& text) { scroller.ReplaceText(System::AnsiString(text)); },
                                 [](const std::string&) {});
    std::unique_ptr<BoardFeeds::TFeed> feed;
    if (withClock) feed = BoardFeeds::FollowClock("Now %H:%M:%S on the board", inbox.Outbox());
    Forms::Application->ProcessMessages();
    const double start = CpuSeconds();
    board.Start();
    for (const auto end = TClock::now() + ClockSpan; TClock::now() < end;) Forms::Application->HandleMessage(100);
    scroller.SetActive(false);
    return (CpuSeconds() - start) / std::chrono::duration<double>(ClockSpan).count();
}

void BM_ClockCpu(benchmark::State& state)
{
    for (auto _ : state) {
        const double plain = ScrollingCpu(false);
        const double clock = ScrollingCpu(true);
        state.SetIterationTime(std::chrono::duration<double>(2 * ClockSpan).count());
        state.counters["op_cpu_per_s"] = clock;
        state.counters["floor_cpu_per_s"] = plain;
        state.counters["x_floor"] = clock / plain;
        state.counters["bound"] = 1.2;
    }
    state.SetLabel("960x140 board, 100 steps/s, 3 s each; floor the same board without the clock");
}
BENCHMARK(BM_ClockCpu)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
