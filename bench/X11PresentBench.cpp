// What a scroll step costs the UI thread on an X display: the window copied out of the strip,
// composed over the form in the display's pixel format and handed to Xlib, beside a memcpy of the
// window's bytes. Runs where DISPLAY names a display (an Xvfb will do).
#include <algorithm>
#include <cstdlib>
#include <memory>

#include <benchmark/benchmark.h>

#include <quorventa/Forms.hpp>
#include <quorventa/OffscreenBackend.hpp>
#include <quorventa/X11Backend.hpp>

#include "BesideFloor.hpp"
#include <quorventa/ledScroller.h>

namespace {

using QvBench::TArea;
using QvBench::TRawRows;

// ledboard's default board: 96 columns of 9-pixel LEDs at a pitch of 10, 14 rows.
constexpr int BoardWidth = 960;
constexpr int BoardHeight = 140;

void BM_StepOnX11(benchmark::State& state)
{
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no X display: DISPLAY is not set");
        return;
    }
    Windows::SetWindowBackend(X11::CreateBackend());
    {
        Forms::TForm form(nullptr);
        form.SetBounds(0, 0, BoardWidth, BoardHeight);
        auto* board = new Ledscroller::TLedScroller(&form);
        board->SetParent(&form);
        board->SetAlign(Controls::alClient);
        board->SetScrolled(true);
        board->SetText("Quorventa LED board 0123456789 scrolling");
        Forms::Application->ProcessMessages();
        const int positions = std::min(200, board->GetLastPosition() + 1);
        TRawRows floorStrip(BoardWidth * 4, BoardHeight);
        TRawRows floorWindow(BoardWidth, BoardHeight);
        QvBench::RunBesideFloor(
            state, 20, TArea{0, 0, BoardWidth, BoardHeight}.Bytes(),
            [&] {
                board->SetPosition((board->GetPosition() + 1) % positions);
                Forms::Application->ProcessMessages();
            },
            [&] {
                QvBench::CopyFloor(floorWindow, floorStrip, {board->GetPosition(), 0, BoardWidth, BoardHeight});
            });
    }
    Forms::Application->ProcessMessages();
    Windows::SetWindowBackend(Offscreen::CreateBackend());
}
BENCHMARK(BM_StepOnX11)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
