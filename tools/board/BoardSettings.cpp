/*
 * Resolves the parsed options into the TBoardSettings a board is built from. ResolveBoardSettings
 * works in stages that feed each other: text and font give the measured LED rows, these with the
 * edges and the area give the built-in LEDs' diameter, and the finished unlit LED decides whether
 * the pitch is valid. RefitBoardSettings repeats only the LED stage for a new area. Values that
 * cannot be used are refused under the name of their option.
 */
#include "BoardSettings.hpp"

#include <algorithm>
#include <string>

#include <quorventa/LedPictures.h>
#include <quorventa/ledScroller.h>

#include "ColorNames.hpp"
#include "CommandRun.hpp"
#include "FontFamilies.hpp"
#include "MessageText.hpp"
#include "OptionErrors.hpp"

namespace QuorventaTool {

namespace {

constexpr const char* DefaultText = "Quorventa: your message on an LED board";
// Built-in LEDs grow with the board's room up to this diameter.
constexpr int MaxDefaultLedDiameter = 9;

// The family as asked, or the one that stands in for it, said in a note.
std::string InstalledFamily(const std::string& name)
{
    const std::optional<std::string> family = FontFamilyFor(name);
    if (!family)
        Refuse("--font", "no installed font family is named " + Sysutils::Quoted(name) + "; --list-fonts lists them");
    if (*family != name) ReportNote("--font " + Sysutils::Quoted(name) + " is drawn in " + Sysutils::Quoted(*family));
    return *family;
}

// Only options that were given touch the font; the rest keeps TFont's own defaults. The style is
// set as a whole, so it is plain with neither flag.
std::unique_ptr<Graphics::TFont> MakeFont(const TBoardOptions& options)
{
    auto font = std::make_unique<Graphics::TFont>();
    if (options.FontName) font->SetName(InstalledFamily(*options.FontName));
    if (options.FontFile) ForOption("--font-file", [&] { font->SetFileName(*options.FontFile); });
    if (options.FontSize) font->SetSize(*options.FontSize);
    font->SetStyle((options.Bold ? Graphics::fsBold : 0u) | (options.Italic ? Graphics::fsItalic : 0u));
    return font;
}

// A PNG's transparency shows the board, as the picture would look on it.
std::unique_ptr<Graphics::TBitmap> LoadPicture(const std::string& option, const std::string& fileName,
                                               Graphics::TColor board)
{
    auto picture = std::make_unique<Graphics::TBitmap>();
    // Set before the load, so the board's colour is known when the file's transparent pixels are
    // read.
    picture->SetAlphaBackground(board);
    ForOption(option, [&] { picture->LoadFromFile(fileName); });
    if (picture->GetEmpty()) Refuse(option, Sysutils::Quoted(fileName) + " holds an empty picture");
    return picture;
}

// Needs Lines, Font and UseFont set. The two maxima are independent: lines of 120 x 12 and 80 x 15
// LEDs give 120 x 15. Rows start at 1 because BuiltInLedDiameter divides by them.
void MeasureText(TBoardSettings& settings)
{
    settings.TextLedColumns = 0;
    settings.TextLedRows = 1;
    for (TBoardLine& line : settings.Lines) {
        const auto [columns, rows] = MeasureLedText(settings, line.Text);
        line.TextLedColumns = columns;
        settings.TextLedColumns = std::max(settings.TextLedColumns, columns);
        settings.TextLedRows = std::max(settings.TextLedRows, rows);
    }
}

// Without a size of their own, the built-in LEDs are as large as lets the text's rows fill the
// board's height, or the area's.
int BuiltInLedDiameter(const TBoardOptions& options, const TBoardSettings& settings, const TBoardArea& area)
{
    if (options.LedSize) return *options.LedSize;
    const int pixelRows = options.Height.value_or(area.Height);
    // The division gives the whole pixels per LED row, and the edge comes off that. For 100
    // pixels, 8 rows and an edge of 1: 100 / 8 = 12, less 1 is 11, held to 9.
    return std::clamp(pixelRows / settings.TextLedRows - settings.BottomEdge, Ledscroller::MinRoundLedDiameter,
                      MaxDefaultLedDiameter);
}

// The pitch is the unlit picture's side plus the edge, and 0 still passes: with an LED 5 pixels
// wide, -5 is accepted and -6 refused.
void CheckPitch(const char* option, int edge, int pictureSide, const char* side)
{
    if (pictureSide + edge < 0)
        Refuse(option, std::to_string(edge) + " with an unlit LED " + std::to_string(pictureSide) + " pixels " + side +
                           " leaves a negative LED pitch");
}

Graphics::TColor OptionalColor(const char* option, const std::optional<std::string>& text, Graphics::TColor otherwise)
{
    return text ? ParseColor(option, *text) : otherwise;
}

// An explicit --led-size wins over the area's wish for one-pixel LEDs.
bool HasPixelLeds(const TBoardOptions& options, const TBoardArea& area) { return area.PixelLeds && !options.LedSize; }

std::unique_ptr<Graphics::TBitmap> PixelLed(Graphics::TColor color)
{
    auto led = std::make_unique<Graphics::TBitmap>();
    led->SetSize(1, 1);
    led->ScanLine(0)[0] = Graphics::ColorToRGB(color);
    return led;
}

Ledscroller::TRoundLeds BuiltInLeds(const TBoardOptions& options, const TBoardSettings& settings)
{
    if (HasPixelLeds(options, settings.Area)) return {PixelLed(settings.LedColor), PixelLed(settings.OffColor)};
    return Ledscroller::MakeRoundLeds(BuiltInLedDiameter(options, settings, settings.Area), settings.LedColor,
                                      settings.OffColor, settings.Color);
}

// Their corners are the board's colour, so they look right drawn whole as well as transparent.
void DrawBuiltInLeds(const TBoardOptions& options, TBoardSettings& settings)
{
    // Both LEDs are drawn, but only those without a file are taken, so loaded pictures survive a
    // refit. The pitch is checked afterwards, when LedOff is set either way, and again on each
    // refit because the diameter may have changed.
    Ledscroller::TRoundLeds builtIn = BuiltInLeds(options, settings);
    if (!options.LedOnFile) settings.LedOn = std::move(builtIn.Lit);
    if (!options.LedOffFile) settings.LedOff = std::move(builtIn.Unlit);
    CheckPitch("--right-edge", settings.RightEdge, settings.LedOff->GetWidth(), "wide");
    CheckPitch("--bottom-edge", settings.BottomEdge, settings.LedOff->GetHeight(), "high");
}

}  // namespace

std::pair<std::int64_t, int> MeasureLedText(const TBoardSettings& settings, const System::AnsiString& text)
{
    // Widened to 64 bits before multiplying, so a very long text does not overflow int. Ten
    // characters need 60 columns and 8 rows.
    if (!settings.UseFont)
        return {std::int64_t{Ledscroller::DotFontColumns} * static_cast<std::int64_t>(System::CharacterCount(text)),
                Ledscroller::DotFontRows};
    // Nothing is drawn on this bitmap; it only lends a canvas to measure with. One pixel of the
    // font is one LED, and a text without height still counts as one row.
    Graphics::TBitmap scratch;
    Graphics::TCanvas* const canvas = scratch.GetCanvas();
    canvas->SetFont(settings.Font.get());
    return {canvas->TextWidth(text), std::max(1, canvas->TextHeight(text))};
}

TBoardSettings ResolveBoardSettings(const TBoardOptions& options, const TBoardArea& area)
{
    TBoardSettings settings;
    const TMessageText message = ReadMessageText(options, DefaultText);
    settings.TextOption = message.Option;
    settings.TextSource = message.Source;
    settings.Text = ForOption(message.Option, [&] { return System::Utf8ToAnsi(message.Utf8); });
    for (const std::string& line : message.Lines)
        settings.Lines.push_back({ForOption(message.Option, [&] { return System::Utf8ToAnsi(line); })});
    settings.Font = MakeFont(options);
    settings.UseFont = !options.DotFont;
    settings.Scrolled = !options.Still;
    settings.Color = OptionalColor("--color", options.Color, Graphics::clBlack);
    const bool pixelLeds = HasPixelLeds(options, area);
    settings.RightEdge = options.RightEdge.value_or(pixelLeds ? 0 : PublishedDefault("RightEdge"));
    settings.BottomEdge = options.BottomEdge.value_or(pixelLeds ? 0 : PublishedDefault("BottomEdge"));
    settings.Interval = options.Interval.value_or(PublishedDefault("ScrollTimer"));
    settings.LedColor = OptionalColor("--led-color", options.LedColor, Graphics::clRed);
    // Derived before the brightness is applied, so the dimmed colour is scaled once. At 50 percent
    // a channel of 160 dims to 50, and the pair becomes 80 and 25; the board's colour and loaded
    // pictures are untouched.
    settings.OffColor = OptionalColor("--off-color", options.OffColor, DimColor(settings.LedColor));
    if (options.Brightness) {
        settings.LedColor = ScaledColor(settings.LedColor, *options.Brightness, 100);
        settings.OffColor = ScaledColor(settings.OffColor, *options.Brightness, 100);
    }
    MeasureText(settings);
    // A one-pixel LED is all its bottom-left colour.
    settings.TransparentBitmaps = !pixelLeds && (options.Transparent || (!options.LedOnFile && !options.LedOffFile));
    if (options.LedOnFile) settings.LedOn = LoadPicture("--led-on", *options.LedOnFile, settings.Color);
    if (options.LedOffFile) settings.LedOff = LoadPicture("--led-off", *options.LedOffFile, settings.Color);
    settings.Width = options.Width;
    settings.Columns = options.Columns;
    settings.Height = options.Height;
    settings.Area = area;
    // -1 stands for no --gap, since 0 is a ticker whose passes follow each other directly.
    settings.RepeatGap = options.Gap.value_or(-1);
    settings.Centered = options.Center;
    // Comes last, as it reads the area, edges, colours and text rows set above and must find any
    // loaded pictures in place.
    DrawBuiltInLeds(options, settings);
    return settings;
}

// Pass the options the settings were resolved from. The area should agree with the earlier one on
// PixelLeds, because the edges and TransparentBitmaps that depend on it are not worked out again.
void RefitBoardSettings(TBoardSettings& settings, const TBoardOptions& options, const TBoardArea& area)
{
    settings.Area = area;
    DrawBuiltInLeds(options, settings);
}

}  // namespace QuorventaTool
