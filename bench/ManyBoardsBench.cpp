// Many boards on one form: what scrolling costs as boards multiply. Every step runs on the UI
// thread, so the totals are the UI thread's; its floor is the copy of one board's window.
#include <sys/resource.h>

#include <chrono>
#include <vector>

#include <benchmark/benchmark.h>

#include <quorventa/Forms.hpp>

#include "BesideFloor.hpp"
#include <quorventa/ledScroller.h>

namespace {

using Ledscroller::TLedScroller;
using QvBench::TArea;
using QvBench::TRawRows;
using Clock = std::chrono::steady_clock;

constexpr int BoardWidth = 96;
constexpr int BoardHeight = 16;
constexpr Windows::DWORD Patience = 5000;

// Boards of the default 2 x 2 LEDs at a pitch of 3, scrolling ten digits, on one form.
class TBoardsOnForm {
public:
    explicit TBoardsOnForm(int count, int interval)
    {
        form_.SetBounds(0, 0, BoardWidth, BoardHeight);
        for (int i = 0; i < count; ++i) {
            auto* board = new TLedScroller(&form_);
            board->SetParent(&form_);
            board->UseFont = false;
            board->SetBounds(0, 0, BoardWidth, BoardHeight);
            board->SetImageLedOn(nullptr);
            board->SetImageLedOff(nullptr);
            board->SetScrolled(true);
            board->SetText("0123456789");
            board->ScrollTimer = interval;
            boards_.push_back(board);
        }
        Forms::Application->ProcessMessages();
        for (TLedScroller* board : boards_) board->SetActive(true);
    }
    ~TBoardsOnForm() { Stop(); }

    // Pauses every board and drops the steps still queued.
    void Stop()
    {
        for (TLedScroller* board : boards_) board->SetActive(false);
        Forms::Application->ProcessMessages();
    }
    std::vector<TLedScroller*>& Boards() { return boards_; }

private:
    Forms::TForm form_{nullptr};
    std::vector<TLedScroller*> boards_;  // owned by the form
};

// The copy of one board's window out of its strip, by memcpy alone.
class TWindowCopyFloor {
public:
    void operator()() { QvBench::CopyFloor(window_, strip_, Area); }
    static constexpr TArea Area{0, 0, BoardWidth, BoardHeight};

private:
    TRawRows strip_{4 * BoardWidth, BoardHeight};
    TRawRows window_{BoardWidth, BoardHeight};
};

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) { return time.tv_sec + time.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Total steps a second of all boards at ScrollTimer 0: each call of the work runs one message,
// and after the first paints every message is a step.
void BM_StepsOfManyBoards(benchmark::State& state)
{
    TBoardsOnForm boards(static_cast<int>(state.range(0)), 0);
    TWindowCopyFloor floor;
    QvBench::RunBesideFloor(
        state, 2000, TWindowCopyFloor::Area.Bytes(), [] { Forms::Application->HandleMessage(Patience); }, floor);
    state.counters["steps_per_s"] = 1e9 / state.counters["op_ns"];
}
BENCHMARK(BM_StepsOfManyBoards)->Arg(1)->Arg(10)->Arg(100)->Arg(1000)->UseManualTime();

// The CPU, of all threads, that one board costs for each second it scrolls at ScrollTimer 10,
// beside the hundred window copies a second that are its floor.
void BM_CpuPerBoardAtInterval10(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    TBoardsOnForm boards(count, 10);
    TWindowCopyFloor floor;
    double wallSeconds = 0;
    double cpuSeconds = 0;
    double floorSeconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const double cpuStart = CpuSeconds();
        while (Clock::now() - start < std::chrono::milliseconds(250)) Forms::Application->HandleMessage(10);
        const double cpu = CpuSeconds() - cpuStart;
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        const auto floorStart = Clock::now();
        for (int i = 0; i < 100; ++i) floor();
        floorSeconds += std::chrono::duration<double>(Clock::now() - floorStart).count();
        state.SetIterationTime(wall);
        wallSeconds += wall;
        cpuSeconds += cpu;
    }
    const double cpuPerBoardSecond = cpuSeconds / wallSeconds / count;
    const double floorPerBoardSecond = floorSeconds / static_cast<double>(state.iterations());
    state.counters["cpu_us_per_board_s"] = cpuPerBoardSecond * 1e6;
    state.counters["floor_us_per_board_s"] = floorPerBoardSecond * 1e6;
    state.counters["x_floor"] = cpuPerBoardSecond / floorPerBoardSecond;
}
BENCHMARK(BM_CpuPerBoardAtInterval10)->Arg(100)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

// Seconds to destroy every board of a running form, one by one.
double DestroySeconds(int count)
{
    TBoardsOnForm boards(count, 0);
    for (int i = 0; i < 10 * count; ++i) Forms::Application->HandleMessage(Patience);
    const auto start = Clock::now();
    for (TLedScroller* board : boards.Boards()) delete board;
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    boards.Boards().clear();
    return seconds;
}

// The time per board to destroy 1000 running boards, beside its floor: the time to destroy one
// running board on its own.
void BM_DestroyRunningBoards(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    double manySeconds = 0;
    double oneSeconds = 0;
    constexpr int Singles = 20;
    for (auto _ : state) {
        const double many = DestroySeconds(count);
        for (int i = 0; i < Singles; ++i) oneSeconds += DestroySeconds(1);
        state.SetIterationTime(many);
        manySeconds += many;
    }
    const double iterations = static_cast<double>(state.iterations());
    const double perBoard = manySeconds / iterations / count;
    const double one = oneSeconds / iterations / Singles;
    state.counters["all_ms"] = manySeconds / iterations * 1e3;
    state.counters["per_board_us"] = perBoard * 1e6;
    state.counters["floor_one_board_us"] = one * 1e6;
    state.counters["x_floor"] = perBoard / one;
}
BENCHMARK(BM_DestroyRunningBoards)->Arg(1000)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
