// The canvas operations the LED strip is built and shown with, on pictures the size of one LED
// cell and of a whole board window.
#include <memory>

#include <benchmark/benchmark.h>

#include <quorventa/Graphics.hpp>

#include "BesideFloor.hpp"

namespace {

using Classes::Rect;
using Graphics::TBitmap;
using QvBench::TArea;
using QvBench::TRawRows;

constexpr int TargetWidth = 320;
constexpr int TargetHeight = 40;
constexpr int SmallRuns = 1000;
constexpr int WindowRuns = 50;

std::unique_ptr<TBitmap> SolidBitmap(int width, int height, Graphics::TColor color)
{
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetSize(width, height);
    bitmap->GetCanvas()->GetBrush()->SetColor(color);
    bitmap->GetCanvas()->FillRect(Rect(0, 0, width, height));
    return bitmap;
}

// An 8 x 8 LED: a lit disc on a surround of its bottom-left colour, so that a transparent draw
// skips about half of its pixels.
std::unique_ptr<TBitmap> LedPicture(bool transparent)
{
    auto picture = SolidBitmap(8, 8, Graphics::clBlack);
    // Doubled coordinates put the centre between the middle pixels, at 3.5, without fractions.
    // Pixel (1, 2) gives 25 + 9 = 34 and is lit, (1, 1) gives 50 and is not; in all, 32 of the 64
    // pixels are lit and the corners stay black.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if ((2 * x - 7) * (2 * x - 7) + (2 * y - 7) * (2 * y - 7) < 49) picture->ScanLine(y)[x] = 0x0000FFFF;
    picture->SetTransparent(transparent);
    return picture;
}

// An 8 x 8 area has exactly 64 pixels and so still gets 1000 runs per iteration; the whole 320 x
// 40 target, 12 800 pixels, gets 50, which keeps its batches short.
int RunsFor(const TArea& area) { return area.Width * area.Height > 64 ? WindowRuns : SmallRuns; }

// Centres the width and height given as benchmark arguments in the target: 8 x 8 lands at (156,
// 16), the full size at (0, 0). Neither may exceed the target, as a negative offset would take the
// floor's pointers out of its rows.
TArea AreaOf(const benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    return {(TargetWidth - width) / 2, (TargetHeight - height) / 2, width, height};
}

void BM_DrawPicture(benchmark::State& state)
{
    const bool transparent = state.range(0) != 0;
    const auto picture = LedPicture(transparent);
    const auto target = SolidBitmap(TargetWidth, TargetHeight, Graphics::clWhite);
    Graphics::TCanvas* canvas = target->GetCanvas();
    const TArea area{12, 16, 8, 8};
    TRawRows floorSource(8, 8);
    TRawRows floorTarget(TargetWidth, TargetHeight);
    QvBench::RunBesideFloor(
        state, SmallRuns, area.Bytes(), [&] { canvas->Draw(area.Left, area.Top, picture.get()); },
        [&] {
            // All 64 pixels are copied for the transparent picture too, so both cases are measured
            // against the same 256 bytes.
            QvBench::CopyFloor(floorTarget, floorSource, {0, 0, 8, 8});
        });
    state.SetLabel(transparent ? "transparent 8x8" : "opaque 8x8");
}
// Manual time is needed because RunBesideFloor runs the floor within the same iteration and
// reports only the batch of work through SetIterationTime.
BENCHMARK(BM_DrawPicture)->Arg(0)->Arg(1)->UseManualTime();

void BM_FillRect(benchmark::State& state)
{
    const auto target = SolidBitmap(TargetWidth, TargetHeight, Graphics::clWhite);
    Graphics::TCanvas* canvas = target->GetCanvas();
    canvas->GetBrush()->SetColor(0x00204080);
    const TArea area = AreaOf(state);
    const auto rect = Rect(area.Left, area.Top, area.Left + area.Width, area.Top + area.Height);
    TRawRows floorTarget(TargetWidth, TargetHeight);
    // memset repeats one byte, so the floor writes 0x40404040 rather than the brush's colour; only
    // the number of bytes has to match.
    QvBench::RunBesideFloor(
        state, RunsFor(area), area.Bytes(), [&] { canvas->FillRect(rect); },
        [&] { QvBench::FillFloor(floorTarget, area, 0x40); });
}
BENCHMARK(BM_FillRect)->Args({8, 8})->Args({TargetWidth, TargetHeight})->UseManualTime();

void BM_CopyRect(benchmark::State& state)
{
    const auto source = SolidBitmap(TargetWidth, TargetHeight, 0x00204080);
    const auto target = SolidBitmap(TargetWidth, TargetHeight, Graphics::clWhite);
    const TArea area = AreaOf(state);
    const auto rect = Rect(area.Left, area.Top, area.Left + area.Width, area.Top + area.Height);
    const auto origin = Rect(0, 0, area.Width, area.Height);
    TRawRows floorSource(TargetWidth, TargetHeight);
    TRawRows floorTarget(TargetWidth, TargetHeight);
    QvBench::RunBesideFloor(
        state, RunsFor(area), area.Bytes(), [&] { target->GetCanvas()->CopyRect(origin, source->GetCanvas(), rect); },
        [&] { QvBench::CopyFloor(floorTarget, floorSource, area); });
}
BENCHMARK(BM_CopyRect)->Args({8, 8})->Args({TargetWidth, TargetHeight})->UseManualTime();

}  // namespace
