// The board's two costs: rebuilding the strip when the message or its look changes, and copying
// a window out of it at each paint or scroll step.
#include <memory>
#include <string>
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
constexpr Graphics::TColor LitColor = 0x0000FFFF;

// Solid square LEDs of a side, at a pitch of the side plus 1.
void SetLedPictures(TLedScroller& board, int side)
{
    TBitmap picture;
    picture.SetSize(side, side);
    for (const auto& [color, setter] :
         {std::pair{LitColor, &TLedScroller::SetImageLedOn}, std::pair{0x00000040, &TLedScroller::SetImageLedOff}}) {
        picture.GetCanvas()->GetBrush()->SetColor(color);
        picture.GetCanvas()->FillRect(Classes::Rect(0, 0, side, side));
        (board.*setter)(&picture);
    }
}

// The text in the board's font as the control draws it, black ink on white.
std::unique_ptr<TBitmap> TextPicture(TLedScroller& board, const AnsiString& text)
{
    auto picture = std::make_unique<TBitmap>();
    Graphics::TCanvas* canvas = picture->GetCanvas();
    canvas->GetFont()->Assign(board.GetFont());
    canvas->GetFont()->SetColor(Graphics::clBlack);
    picture->SetSize(canvas->TextWidth(text), canvas->TextHeight(text));
    canvas->TextOut(0, 0, text);
    return picture;
}

// How many LEDs the strip shows lit: cells whose corner has the lit colour, as the solid LEDs
// here neither overlap nor leave a cell's corner undrawn.
std::int64_t LitLeds(TLedScroller& board)
{
    TBitmap* strip = board.GetScrollBitmap();
    std::int64_t lit = 0;
    for (int y = 0; y + board.GetCellHeight() <= strip->GetHeight(); y += board.GetCellHeight())
        for (int x = 0; x < strip->GetWidth(); x += board.GetCellWidth())
            lit += strip->ScanLine(y)[x] == static_cast<std::uint32_t>(LitColor);
    return lit;
}

// The 40-character message repeated to the length asked for.
AnsiString Repeated(std::string_view message, int characters)
{
    std::string text;
    while (static_cast<int>(text.size()) < characters) text += message;
    text.resize(static_cast<std::size_t>(characters));
    return AnsiString(text);
}

// A scrolled board showing every row of its glyphs.
void MakeBoard(TLedScroller& board, const AnsiString& text, bool useFont, int ledSide)
{
    board.UseFont = useFont;
    const int rows = useFont ? TextPicture(board, text)->GetHeight() : Ledscroller::DotFontRows;
    board.SetBounds(0, 0, BoardWidth, rows * (ledSide + 1));
    SetLedPictures(board, ledSide);
    board.SetScrolled(true);
    board.SetText(text);
}

std::int64_t PictureArea(TBitmap& picture) { return std::int64_t{picture.GetWidth()} * picture.GetHeight(); }

// The floor of a rebuild: a memset of the strip's bytes and a memcpy of the lit LEDs' picture bytes.
class TRebuildFloor {
public:
    TRebuildFloor(TLedScroller& board, std::int64_t litLeds)
        : strip_{0, 0, board.GetScrollBitmap()->GetWidth(), board.GetScrollBitmap()->GetHeight()},
          lit_{0, 0, static_cast<int>(litLeds * PictureArea(*board.GetImageLedOn())), 1},
          fill_(strip_.Width, strip_.Height),
          litSource_(lit_.Width, 1),
          litTarget_(lit_.Width, 1)
    {
    }
    void operator()()
    {
        QvBench::FillFloor(fill_, strip_, 0x40);
        QvBench::CopyFloor(litTarget_, litSource_, lit_);
    }
    std::int64_t Bytes() const { return strip_.Bytes() + lit_.Bytes(); }

private:
    TArea strip_;
    TArea lit_;
    TRawRows fill_;
    TRawRows litSource_;
    TRawRows litTarget_;
};

// Arguments: font (1) or dot font (0), characters, LED side in pixels, font size in points (0:
// the default font).
void BM_Rebuild(benchmark::State& state)
{
    const bool useFont = state.range(0) != 0;
    const int characters = static_cast<int>(state.range(1));
    const int ledSide = static_cast<int>(state.range(2));
    TLedScroller board(nullptr);
    if (state.range(3) > 0) board.GetFont()->SetSize(static_cast<int>(state.range(3)));
    const AnsiString text = Repeated(useFont ? Message : Digits, characters);
    MakeBoard(board, text, useFont, ledSide);
    TRebuildFloor floor(board, LitLeds(board));
    QvBench::RunBesideFloor(
        state, 1, floor.Bytes(), [&] { board.RenderScrollBitmap(); }, floor);
    TBitmap* strip = board.GetScrollBitmap();
    state.counters["strip_px"] = static_cast<double>(strip->GetWidth()) * strip->GetHeight();
    state.counters["goal"] = 2;
    const std::string points = state.range(3) ? " " + std::to_string(state.range(3)) + " pt" : "";
    state.SetLabel(std::string(useFont ? "font" : "dot font") + points + ", " + std::to_string(characters) +
                   " chars, " + std::to_string(ledSide) + "x" + std::to_string(ledSide) +
                   " LEDs; floor memset strip + memcpy lit LEDs");
}
BENCHMARK(BM_Rebuild)
    ->ArgsProduct({{1, 0}, {40, 1000}, {4, 1}, {0}})
    ->Args({1, 40, 1, 24})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// A clock that ticks while it scrolls: ReplaceText of a 20-character time on a 960 x 140 board,
// alternating between two seconds, beside the floor of a rebuild of the same strip.
void BM_ReplaceText(benchmark::State& state)
{
    const AnsiString times[2] = {"Now 12:34:56 (UTC+1)", "Now 12:34:57 (UTC+1)"};
    static_assert(sizeof("Now 12:34:56 (UTC+1)") == 21);
    TLedScroller board(nullptr);
    board.SetBounds(0, 0, 960, 140);
    SetLedPictures(board, LedSide);
    board.SetScrolled(true);
    board.SetText(times[0]);
    board.SetPosition(board.GetLastPosition() / 2);
    TRebuildFloor floor(board, LitLeds(board));
    int next = 1;
    QvBench::RunBesideFloor(
        state, 1, floor.Bytes(),
        [&] {
            board.ReplaceText(times[next]);
            next = 1 - next;
        },
        floor);
    state.counters["goal"] = 2;
    state.SetLabel("font, 20-char clock, 960x140 board, 4x4 LEDs; floor memset strip + memcpy lit LEDs");
}
BENCHMARK(BM_ReplaceText)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A rebuild after the board changed its width, one LED column one way and back the other, beside
// the rebuild at an unchanged size.
void BM_RebuildAtNewSize(benchmark::State& state)
{
    TLedScroller board(nullptr);
    const AnsiString text = Repeated(Message, static_cast<int>(state.range(0)));
    MakeBoard(board, text, true, LedSide);
    const int widths[2] = {BoardWidth, BoardWidth + Pitch};
    int next = 1;
    QvBench::RunBesideFloor(
        state, 1, 0,
        [&] {
            board.SetWidth(widths[next]);
            next = 1 - next;
            board.RenderScrollBitmap();
        },
        [&] { board.RenderScrollBitmap(); });
    state.counters["goal"] = 1.2;
    state.SetLabel("font, " + std::to_string(state.range(0)) + " chars, 4x4 LEDs; floor the rebuild at the same size");
}
BENCHMARK(BM_RebuildAtNewSize)->Arg(40)->Arg(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Paints the window at each scroll position in turn, as the scroll steps draw them.
void BM_PaintWindow(benchmark::State& state)
{
    Forms::TForm form(nullptr);
    form.SetBounds(0, 0, BoardWidth + 20, WindowHeight + 20);
    auto* board = new TLedScroller(&form);
    board->SetParent(&form);
    MakeBoard(*board, AnsiString(Message.data()), true, LedSide);
    board->SetHeight(WindowHeight);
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
