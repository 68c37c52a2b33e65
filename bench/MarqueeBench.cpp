// The real marquee on the offscreen backend: a 256 x 64 board stepping 100 times a second, its
// scroll thread keeping time and the UI thread drawing, for 5 seconds; the CPU time of the whole
// process per step, beside that of a plain thread that sleeps 10 ms and wakes, per wake, measured
// before it. A step wakes two threads, so the goal is twice the plain thread's. bench/step-syscalls
// counts the system calls of the same steps.
#include <sys/resource.h>

#include <chrono>
#include <thread>

#include <benchmark/benchmark.h>

#include <quorventa/Forms.hpp>
#include <quorventa/ledScroller.h>

namespace {

using std::chrono::milliseconds;
using TClock = std::chrono::steady_clock;

constexpr auto Span = std::chrono::seconds(5);
constexpr int IntervalMs = 10;

double CpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    const auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// CPU seconds per wake of a thread that does nothing but sleep.
double SleeperCpuPerWake()
{
    double perWake = 0;
    std::thread sleeper([&perWake] {
        const double start = CpuSeconds(RUSAGE_THREAD);
        int wakes = 0;
        for (const auto end = TClock::now() + Span; TClock::now() < end; ++wakes)
            std::this_thread::sleep_for(milliseconds(IntervalMs));
        perWake = (CpuSeconds(RUSAGE_THREAD) - start) / wakes;
    });
    sleeper.join();
    return perWake;
}

void BM_MarqueeCpu(benchmark::State& state)
{
    for (auto _ : state) {
        const double sleeper = SleeperCpuPerWake();
        Forms::TForm form(nullptr);
        form.SetBounds(0, 0, 256, 64);
        auto* board = new Ledscroller::TLedScroller(&form);
        board->SetParent(&form);
        board->SetBounds(0, 0, 256, 64);
        board->SetText("Quorventa LED board 0123456789 scrolling");
        board->ScrollTimer = IntervalMs;
        board->SetScrolled(true);
        Forms::Application->ProcessMessages();
        int steps = 0;
        int position = board->GetPosition();
        const auto start = TClock::now();
        const double cpuStart = CpuSeconds(RUSAGE_SELF);
        board->SetActive(true);
        for (const auto end = start + Span; TClock::now() < end;) {
            Forms::Application->HandleMessage(IntervalMs * 10);
            if (board->GetPosition() == position) continue;
            position = board->GetPosition();
            ++steps;
        }
        board->SetActive(false);
        const double perStep = (CpuSeconds(RUSAGE_SELF) - cpuStart) / steps;
        state.SetIterationTime(std::chrono::duration<double>(TClock::now() - start).count());
        state.counters["op_ns"] = perStep * 1e9;
        state.counters["floor_ns"] = sleeper * 1e9;
        state.counters["x_floor"] = perStep / sleeper;
        state.counters["steps"] = steps;
        state.counters["steps_per_s"] = steps / std::chrono::duration<double>(Span).count();
        state.counters["goal"] = 2;
    }
    state.SetLabel("256x64 board, 100 steps/s; floor a thread sleeping 10 ms, CPU per wake");
}
BENCHMARK(BM_MarqueeCpu)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
