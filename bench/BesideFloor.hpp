#pragma once
// Every figure is timed beside its physical floor: the same bytes moved by memset or memcpy
// alone, run alternately with the work in the same iterations, so that the ratio x_floor holds
// on a noisy machine even when the absolute times do not.
#include <chrono>
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

namespace QvBench {

// Rows of 32-bit pixels in plain memory, laid out as the platform's pictures are.
class TRawRows {
public:
    TRawRows(int width, int height) : width_(width), bits_(static_cast<std::size_t>(width) * height) {}
    std::uint32_t* Row(int y) { return bits_.data() + static_cast<std::ptrdiff_t>(y) * width_; }

private:
    int width_;
    std::vector<std::uint32_t> bits_;
};

// The area of a fill or copy, in pixels.
struct TArea {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    std::int64_t Bytes() const { return std::int64_t{Width} * Height * 4; }
};

// Out of line, so that the compiler cannot turn a copy of a size it knows into its own inline
// loop or string instruction: the floor is the C library's memset and memcpy.
[[gnu::noinline]] void FillFloor(TRawRows& target, const TArea& area, int value);
// Copies area from source, at the same place, into target with its top-left corner at (0, 0).
[[gnu::noinline]] void CopyFloor(TRawRows& target, TRawRows& source, const TArea& area);

// Times `runs` calls of work, then as many of floor, per iteration: the iteration time is that of
// the batch of work, as a clock read per call would cost more than a small call does. Reports
// the time of one call of work (op_ns) and of floor (floor_ns), and their ratio.
template <class Work, class Floor>
void RunBesideFloor(benchmark::State& state, int runs, std::int64_t bytesPerRun, Work&& work, Floor&& floor)
{
    using Clock = std::chrono::steady_clock;
    const auto seconds = [runs](auto& body) {
        const auto start = Clock::now();
        for (int i = 0; i < runs; ++i) body();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    double workSeconds = 0;
    double floorSeconds = 0;
    for (auto _ : state) {
        const double workBatch = seconds(work);
        floorSeconds += seconds(floor);
        workSeconds += workBatch;
        state.SetIterationTime(workBatch);
    }
    const double calls = static_cast<double>(state.iterations()) * runs;
    state.SetBytesProcessed(state.iterations() * runs * bytesPerRun);
    state.counters["op_ns"] = workSeconds / calls * 1e9;
    state.counters["floor_ns"] = floorSeconds / calls * 1e9;
    state.counters["x_floor"] = workSeconds / floorSeconds;
}

}  // namespace QvBench
