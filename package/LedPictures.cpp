#include <quorventa/LedPictures.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace Ledscroller {

namespace {

using Graphics::TBitmap;

// Samples per pixel along each axis for the edge's coverage.
constexpr int Subsamples = 8;
// How much white the lit LED's highlight mixes in at its brightest.
constexpr double LitHighlight = 0.6;

struct TRgb {
    double Red;
    double Green;
    double Blue;
};

TRgb Channels(Graphics::TColor color)
{
    const std::uint32_t rgb = Graphics::ColorToRGB(color);
    return {static_cast<double>(rgb & 0xFF), static_cast<double>(rgb >> 8 & 0xFF),
            static_cast<double>(rgb >> 16 & 0xFF)};
}

TRgb Mix(const TRgb& from, const TRgb& to, double amount)
{
    return {from.Red + (to.Red - from.Red) * amount, from.Green + (to.Green - from.Green) * amount,
            from.Blue + (to.Blue - from.Blue) * amount};
}

std::uint32_t Pixel(const TRgb& color)
{
    const auto channel = [](double value) { return static_cast<std::uint32_t>(std::lround(value)); };
    return channel(color.Red) | channel(color.Green) << 8 | channel(color.Blue) << 16;
}

bool IsCorner(int diameter, int x, int y) { return (x == 0 || x == diameter - 1) && (y == 0 || y == diameter - 1); }

// The share of pixel (x, y) inside the disc that fills the square. Below a diameter of 7 the disc
// reaches into the corner pixels; they stay board all the same, as the transparency key.
double Coverage(int diameter, int x, int y)
{
    if (IsCorner(diameter, x, y)) return 0;
    // In units of half a sample, where the samples' centres and the disc's centre and radius are
    // whole numbers, so that the coverage is exact and the same on every machine.
    const std::int64_t radius = std::int64_t{diameter} * Subsamples;
    int inside = 0;
    for (int i = 0; i < Subsamples; ++i)
        for (int j = 0; j < Subsamples; ++j) {
            const std::int64_t dx = 2 * (std::int64_t{x} * Subsamples + i) + 1 - radius;
            const std::int64_t dy = 2 * (std::int64_t{y} * Subsamples + j) + 1 - radius;
            if (dx * dx + dy * dy <= radius * radius) ++inside;
        }
    return static_cast<double>(inside) / (Subsamples * Subsamples);
}

// 1 at a point up and to the left of the centre, where a light above the board would shine back,
// falling smoothly to 0 about halfway to the rim.
double Highlight(int diameter, int x, int y)
{
    const double radius = diameter / 2.0;
    const double u = (x + 0.5 - radius) / radius + 0.3;
    const double v = (y + 0.5 - radius) / radius + 0.35;
    const double falloff = 1 - (u * u + v * v) / 0.45;
    return falloff > 0 ? falloff * falloff : 0;
}

std::unique_ptr<TBitmap> DrawLed(int diameter, Graphics::TColor body, Graphics::TColor board, double highlight)
{
    const TRgb bodyColor = Channels(body);
    const TRgb boardColor = Channels(board);
    const TRgb white = Channels(Graphics::clWhite);
    auto picture = std::make_unique<TBitmap>();
    picture->SetSize(diameter, diameter);
    for (int y = 0; y < diameter; ++y) {
        std::uint32_t* const row = picture->ScanLine(y);
        for (int x = 0; x < diameter; ++x) {
            const TRgb shaded = Mix(bodyColor, white, highlight * Highlight(diameter, x, y));
            row[x] = Pixel(Mix(boardColor, shaded, Coverage(diameter, x, y)));
        }
    }
    return picture;
}

}  // namespace

TRoundLeds MakeRoundLeds(int diameter, Graphics::TColor lit, Graphics::TColor unlit, Graphics::TColor board)
{
    if (diameter < MinRoundLedDiameter || diameter > MaxRoundLedDiameter)
        throw Sysutils::ERangeError("Round LED diameter " + std::to_string(diameter) + " is outside " +
                                    std::to_string(MinRoundLedDiameter) + ".." + std::to_string(MaxRoundLedDiameter));
    return {DrawLed(diameter, lit, board, LitHighlight), DrawLed(diameter, unlit, board, 0)};
}

}  // namespace Ledscroller
