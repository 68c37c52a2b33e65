// `quorventa render` of a long message as a GIF: 3 141 frames of a 256 x 70 board painted and
// encoded, beside zlib's deflate at level 1 (gzip -1) of the same frames' palette index bytes.
#include <zlib.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>

#include "Board.hpp"
#include "BoardSettings.hpp"
#include "BesideFloor.hpp"
#include "GifFile.hpp"

namespace {

constexpr int Frames = 3141;
constexpr int BoardWidth = 256;
constexpr int BoardHeight = 70;

QuorventaTool::TBoardSettings LongBoard()
{
    QuorventaTool::TBoardOptions options;
    // The sentence has 41 characters, so the loop ends with 15 copies, 615 characters;
    // BM_RenderGif checks that this gives enough scroll positions.
    std::string text;
    while (text.size() < 600) text += "Quorventa: your message on an LED board. ";
    options.Text = text;
    options.Width = BoardWidth;
    options.Height = BoardHeight;
    return QuorventaTool::ResolveBoardSettings(options, {});
}

// Every frame's pixels as palette indices, in the order the colours first appear.
std::vector<std::uint8_t> IndexBytes(QuorventaTool::TBoard& board)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(Frames) * BoardWidth * BoardHeight);
    std::unordered_map<std::uint32_t, std::uint8_t> indices;
    std::uint32_t lastPixel = 0;
    std::uint8_t lastIndex = indices.emplace(lastPixel, 0).first->second;
    // Runs of one colour reuse the last index without a hash lookup. A new colour gets the map's
    // size before insertion, so the first one after pixel value 0 gets 1; a byte can number 256
    // colours.
    const auto indexOf = [&](std::uint32_t pixel) {
        if (pixel != lastPixel) {
            lastPixel = pixel;
            const auto found = indices.find(pixel);
            if (found != indices.end())
                lastIndex = found->second;
            else
                lastIndex = indices.emplace(pixel, static_cast<std::uint8_t>(indices.size())).first->second;
        }
        return lastIndex;
    };
    for (int frame = 0; frame < Frames; ++frame) {
        const Graphics::TPixelBuffer pixels = board.PaintPosition(frame);
        for (int y = 0; y < pixels.Height; ++y)
            for (int x = 0; x < pixels.Width; ++x) bytes.push_back(indexOf(pixels.Row(y)[x]));
    }
    return bytes;
}

// Deflate at level 1 into a buffer kept between calls.
class TDeflateFloor {
public:
    explicit TDeflateFloor(std::vector<std::uint8_t> bytes)
        : bytes_(std::move(bytes)), out_(compressBound(static_cast<uLong>(bytes_.size())))
    {
    }
    void operator()()
    {
        // compress2 reads size as the room in the buffer and overwrites it with the compressed
        // length, so it must be set afresh for each call.
        uLongf size = static_cast<uLongf>(out_.size());
        compress2(out_.data(), &size, bytes_.data(), static_cast<uLong>(bytes_.size()), 1);
        benchmark::DoNotOptimize(out_.data());
        compressed_ = size;
    }
    std::size_t Bytes() const { return bytes_.size(); }
    std::size_t Compressed() const { return compressed_; }

private:
    // Must stay declared before out_: members are initialized in this order, and out_ takes its
    // size from bytes_ once the constructor's argument has been moved from. compressBound makes
    // that size enough for the worst case.
    std::vector<std::uint8_t> bytes_;
    std::vector<Bytef> out_;
    std::size_t compressed_ = 0;
};

void BM_RenderGif(benchmark::State& state)
{
    QuorventaTool::TBoard board(LongBoard());
    // Positions count from 0, so the last one plus 1 is their number; frames 0 to 3140 need 3141
    // of them.
    if (board.Scroller().GetLastPosition() + 1 < Frames) {
        state.SkipWithError("the message is too short for the frames");
        return;
    }
    // Painting for the floor happens here, outside the timing, so the floor is compression alone,
    // while the work paints its frames again through DrawFrame.
    TDeflateFloor floor(IndexBytes(board));
    QuorventaTool::TGifAnimation animation;
    animation.Width = board.Width();
    animation.Height = board.Height();
    animation.FrameCount = Frames;
    animation.DelayMs = board.Interval();
    animation.DrawFrame = [&board](int frame) { return board.PaintPosition(frame); };
    std::size_t gifBytes = 0;
    QvBench::RunBesideFloor(
        state, 1, static_cast<std::int64_t>(floor.Bytes()),
        [&] {
            // Starts each run from zero, so that gif_bytes is the size of one GIF and not a sum
            // over the iterations.
            gifBytes = 0;
            QuorventaTool::EncodeGif(animation, [&gifBytes](std::string_view bytes) { gifBytes += bytes.size(); });
        },
        floor);
    state.counters["gif_bytes"] = static_cast<double>(gifBytes);
    // floor went to RunBesideFloor by reference, so it still holds the size from its last call.
    state.counters["deflate_bytes"] = static_cast<double>(floor.Compressed());
    state.counters["goal"] = 1.3;
    state.SetLabel(std::to_string(Frames) + " frames of " + std::to_string(BoardWidth) + "x" +
                   std::to_string(BoardHeight) + "; floor deflate level 1 of the index bytes");
}
BENCHMARK(BM_RenderGif)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1);

}  // namespace
