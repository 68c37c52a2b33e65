// The board's two costs: rebuilding the strip when the message or its look changes, and copying
// a window out of it at each paint or scroll step.
#include <memory>
#include <string_view>

#include <benchmark/benchmark.h>

#include <quorventa/Forms.hpp>
#include <quorventa/Graphics.hpp>

#include "BesideFloor.hpp"
#include <quorventa/ledScroller.h>

namespace {

using Graphics::TBitmap;
using System::AnsiString;
using Ledscroller::TLedScroller;
using QvBench::TArea;
using QvBench::TRawRows;

constexpr std::string_view Message = "Quorventa LED board 0123456789 scrolling";
static_assert(Message.size() == 40);
constexpr std::string_view Digits = "0123456789012345678901234567890123456789";
static_assert(Digits.size() == 40);

constexpr int BoardWidth = 320;
constexpr int WindowHeight = 40;
constexpr int LedSide = 4;
constexpr int Pitch = LedSide + 1;

void SetLedPictures(TLedScroller& board)
{
    TBitmap picture;
    picture.SetSize(LedSide, LedSide);
    for (const auto& [color, setter] : {std::pair{0x0000FFFF, &TLedScroller::SetImageLedOn},
                                        std::pair{0x00000040, &TLedScroller::SetImageLedOff}}) {
        picture.GetCanvas()->GetBrush()->SetColor(color);
        picture.GetCanvas()->FillRect(Classes::Rect(0, 0, LedSide, LedSide));
        (board.*setter)(&picture);
    }
}

// The rows of the message in the board's font, so that a board can be made to show all of them.
int TextRows(TLedScroller& board)
{
    TBitmap scratch;
    scratch.GetCanvas()->GetFont()->Assign(board.GetFont());
    return scratch.GetCanvas()->TextHeight(AnsiString(Message.data()));
}

// A scrolled board of 4 x 4 LEDs at a pitch of 5 showing text from its glyph source.
void MakeBoard(TLedScroller& board, std::string_view text, bool useFont, int height)
{
    board.UseFont = useFont;
    board.SetBounds(0, 0, BoardWidth, height);
    SetLedPictures(board);
    board.SetScrolled(true);
    board.SetText(AnsiString(text.data()));
}

void RebuildBesideFloor(benchmark::State& state, TLedScroller& board)
{
    TBitmap* strip = board.GetScrollBitmap();
    const TArea whole{0, 0, strip->GetWidth(), strip->GetHeight()};
    TRawRows floor(whole.Width, whole.Height);
    QvBench::RunBesideFloor(
        state, 1, whole.Bytes(), [&] { board.RenderScrollBitmap(); }, [&] { QvBench::FillFloor(floor, whole, 0x40); });
    state.counters["strip_px"] = static_cast<double>(whole.Width) * whole.Height;
}

// The whole message in the default font, every text row on the board.
void BM_RebuildFontStrip(benchmark::State& state)
{
    TLedScroller board(nullptr);
    MakeBoard(board, Message, true, TextRows(board) * Pitch);
    RebuildBesideFloor(state, board);
}
BENCHMARK(BM_RebuildFontStrip)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_RebuildDotStrip(benchmark::State& state)
{
    TLedScroller board(nullptr);
    MakeBoard(board, Digits, false, Ledscroller::DotFontRows * Pitch);
    RebuildBesideFloor(state, board);
}
BENCHMARK(BM_RebuildDotStrip)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Paints the window at each scroll position in turn, as the scroll steps draw them.
void BM_PaintWindow(benchmark::State& state)
{
    Forms::TForm form(nullptr);
    form.SetBounds(0, 0, BoardWidth + 20, WindowHeight + 20);
    auto* board = new TLedScroller(&form);
    board->SetParent(&form);
    MakeBoard(*board, Message, true, WindowHeight);
    TBitmap* strip = board->GetScrollBitmap();
    const int last = board->GetLastPosition();
    const auto next = [last](int position) { return position >= last ? 0 : position + 1; };
    TRawRows floorStrip(strip->GetWidth(), strip->GetHeight());
    TRawRows floorWindow(BoardWidth, WindowHeight);
    int floorStep = 0;
    QvBench::RunBesideFloor(
        state, 100, TArea{0, 0, BoardWidth, WindowHeight}.Bytes(),
        [&] {
            board->SetPosition(next(board->GetPosition()));
            board->Update();
        },
        [&] {
            QvBench::CopyFloor(floorWindow, floorStrip, {floorStep * Pitch, 0, BoardWidth, WindowHeight});
            floorStep = next(floorStep);
        });
}
BENCHMARK(BM_PaintWindow)->UseManualTime();

}  // namespace
