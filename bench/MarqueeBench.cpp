// The real marquee on the offscreen backend: a 256 x 64 board stepping 100 times a second, its
// scroll thread keeping time and the UI thread drawing, for 5 seconds; the CPU time of the whole
// process per step, beside that of a plain thread that sleeps 10 ms and wakes, per wake, measured
// before it. A step wakes two threads, so the goal is twice the plain thread's. Beside both, the
// least a step of this design can cost: two bare threads, one timing out on a futex every 10 ms
// and waking the other, which waits on a second one (pair_ns; x_pair is the marquee against it).
// bench/step-syscalls counts the system calls of the same steps.
#include <linux/futex.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <ctime>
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

long Futex(std::atomic<std::uint32_t>& word, int operation, std::uint32_t value, const timespec* deadline)
{
    return ::syscall(SYS_futex, &word, operation, value, deadline, nullptr, FUTEX_BITSET_MATCH_ANY);
}

timespec MonotonicAfter(timespec time, long ms)
{
    time.tv_nsec += ms * 1000000L;
    time.tv_sec += time.tv_nsec / 1000000000L;
    time.tv_nsec %= 1000000000L;
    return time;
}

// CPU seconds of both threads per step of two bare threads: the timer times out on a futex nobody
// wakes, 10 ms after its last wake as the scroll thread's wait does, then bumps and wakes the
// futex this thread waits on, the whole exchange three system calls. Each thread reads its own
// CPU time, so that bench/step-syscalls still finds the marquee's steps between the process's.
double FutexPairCpuPerStep()
{
    std::atomic<std::uint32_t> never{0};
    std::atomic<std::uint32_t> steps{0};
    std::atomic<bool> done{false};
    double timerCpu = 0;
    const double cpuStart = CpuSeconds(RUSAGE_THREAD);
    std::thread timer([&] {
        const double timerStart = CpuSeconds(RUSAGE_THREAD);
        while (!done.load(std::memory_order_acquire)) {
            timespec now{};
            ::clock_gettime(CLOCK_MONOTONIC, &now);
            const timespec deadline = MonotonicAfter(now, IntervalMs);
            Futex(never, FUTEX_WAIT_BITSET_PRIVATE, 0, &deadline);
            steps.fetch_add(1, std::memory_order_release);
            Futex(steps, FUTEX_WAKE_PRIVATE, 1, nullptr);
        }
        timerCpu = CpuSeconds(RUSAGE_THREAD) - timerStart;
    });
    std::uint32_t seen = 0;
    for (const auto end = TClock::now() + Span; TClock::now() < end;) {
        Futex(steps, FUTEX_WAIT_BITSET_PRIVATE, seen, nullptr);
        seen = steps.load(std::memory_order_acquire);
    }
    const double ownCpu = CpuSeconds(RUSAGE_THREAD) - cpuStart;
    done.store(true, std::memory_order_release);
    timer.join();
    return (ownCpu + timerCpu) / seen;
}

void BM_MarqueeCpu(benchmark::State& state)
{
    for (auto _ : state) {
        const double sleeper = SleeperCpuPerWake();
        const double pair = FutexPairCpuPerStep();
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
        state.counters["pair_ns"] = pair * 1e9;
        state.counters["x_pair"] = perStep / pair;
        state.counters["steps"] = steps;
        state.counters["steps_per_s"] = steps / std::chrono::duration<double>(Span).count();
        state.counters["goal"] = 2;
    }
    state.SetLabel("256x64 board, 100 steps/s; floor a thread sleeping 10 ms, CPU per wake");
}
BENCHMARK(BM_MarqueeCpu)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
