/*
 * Turns the parsed options into a TBoardSettings, with defaults filled in and bad values refused
 * under the option's name. Text, font and edges come first, because the text's size in LEDs and
 * the bottom edge decide the diameter of the built-in LEDs. The pictures follow, and the edges are
 * then checked against the unlit one. The board's size is passed on unresolved, as a width in
 * columns needs the control's pitch.
 */
#include "BoardSettings.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>

#include <quorventa/Typinfo.hpp>
#include <quorventa/ledScroller.h>

#include "FontFamilies.hpp"
#include "LedPictures.hpp"
#include "OptionErrors.hpp"

namespace QuorventaTool {

namespace {

constexpr const char* DefaultText = "Quorventa: your message on an LED board";
// Built-in LEDs grow with the board's room up to this diameter.
constexpr int MaxDefaultLedDiameter = 9;

// Reads the default from the control's published type information, so that the tool and the
// control agree on it. The name must be that of a property published with a default.
int PublishedDefault(const char* property)
{
    const Typinfo::TPropInfo* const info =
        Typinfo::FindPropInfo(Ledscroller::TLedScroller::StaticClass(), property);
    return static_cast<int>(info->Default.value());
}

// Reads the two digits at offset. ParseColor has already checked them, so the conversion's result
// is not looked at.
int HexByte(const std::string& text, std::size_t offset)
{
    int value = 0;
    std::from_chars(text.data() + offset, text.data() + offset + 2, value, 16);
    return value;
}

Graphics::TColor ParseColor(const std::string& text)
{
    std::int64_t named = 0;
    if (Graphics::IdentToColor(text, named)) {
        if (named == Graphics::clNone)
            Refuse("--color", "'" + text + "' is no colour a board can show; give a colour such as clBlack or #RRGGBB");
        return static_cast<Graphics::TColor>(named);
    }
    const bool hex = text.size() == 7 && text[0] == '#' &&
                     std::all_of(text.begin() + 1, text.end(), [](unsigned char c) { return std::isxdigit(c); });
    if (!hex) Refuse("--color", Sysutils::Quoted(text) + " is neither a colour name such as clBlack nor #RRGGBB");
    // Red is the lowest byte of a TColor, the reverse of the written order: #FF8000 gives 0xFF |
    // 0x80 << 8 | 0, which is 0x0080FF.
    return HexByte(text, 1) | HexByte(text, 3) << 8 | HexByte(text, 5) << 16;
}

std::unique_ptr<Graphics::TFont> MakeFont(const TBoardOptions& options)
{
    auto font = std::make_unique<Graphics::TFont>();
    if (options.FontName) {
        if (!IsInstalledFontFamily(*options.FontName))
            Refuse("--font", "no installed font family is named " + Sysutils::Quoted(*options.FontName));
        font->SetName(*options.FontName);
    }
    if (options.FontSize) font->SetSize(*options.FontSize);
    font->SetStyle((options.Bold ? Graphics::fsBold : 0u) | (options.Italic ? Graphics::fsItalic : 0u));
    return font;
}

std::unique_ptr<Graphics::TBitmap> LoadPicture(const std::string& option, const std::string& fileName)
{
    auto picture = std::make_unique<Graphics::TBitmap>();
    ForOption(option, [&] { picture->LoadFromFile(fileName); });
    if (picture->GetEmpty()) Refuse(option, Sysutils::Quoted(fileName) + " holds an empty picture");
    return picture;
}

// One font pixel becomes one LED, so the text's pixel size in the font is its size in LEDs. Text,
// UseFont and Font must be set before the call.
void MeasureText(TBoardSettings& settings)
{
    if (!settings.UseFont) {
        settings.TextLedRows = Ledscroller::DotFontRows;
        settings.TextLedColumns = std::int64_t{Ledscroller::DotFontColumns} * settings.Text.Length();
        return;
    }
    Graphics::TBitmap scratch;
    Graphics::TCanvas* const canvas = scratch.GetCanvas();
    canvas->SetFont(settings.Font.get());
    // At least 1, because BuiltInLedDiameter divides by the row count.
    settings.TextLedRows = std::max(1, canvas->TextHeight(settings.Text));
    settings.TextLedColumns = canvas->TextWidth(settings.Text);
}

// Without a size of their own, the built-in LEDs are as large as lets the text's rows fill the
// board's height, or the area's.
int BuiltInLedDiameter(const TBoardOptions& options, const TBoardSettings& settings, const TBoardArea& area)
{
    if (options.LedSize) return *options.LedSize;
    const int pixelRows = options.Height.value_or(area.Height);
    // The edge is part of each row's share of the height, so it comes off the diameter. With
    // --height 100, 8 text rows and a bottom edge of 1, 100 / 8 - 1 gives 11, which is cut to 9.
    return std::clamp(pixelRows / settings.TextLedRows - settings.BottomEdge, Ledscroller::MinRoundLedDiameter,
                      MaxDefaultLedDiameter);
}

// The pitch is the picture's side plus the edge. With a picture 6 pixels wide, an edge of -6
// passes and -7 is refused.
void CheckPitch(const char* option, int edge, int pictureSide, const char* side)
{
    if (pictureSide + edge < 0)
        Refuse(option, std::to_string(edge) + " with an unlit LED " + std::to_string(pictureSide) + " pixels " +
                           side + " leaves a negative LED pitch");
}

}  // namespace

TBoardSettings ResolveBoardSettings(const TBoardOptions& options, const TBoardArea& area)
{
    TBoardSettings settings;
    settings.Text = ForOption("TEXT", [&] { return System::Utf8ToAnsi(options.Text.value_or(DefaultText)); });
    settings.Font = MakeFont(options);
    settings.UseFont = !options.DotFont;
    settings.Scrolled = !options.Still;
    settings.Color = options.Color ? ParseColor(*options.Color) : Graphics::clBlack;
    settings.RightEdge = options.RightEdge.value_or(PublishedDefault("RightEdge"));
    settings.BottomEdge = options.BottomEdge.value_or(PublishedDefault("BottomEdge"));
    settings.Interval = options.Interval.value_or(PublishedDefault("ScrollTimer"));
    MeasureText(settings);

    const bool builtInPair = !options.LedOnFile && !options.LedOffFile;
    // A picture of the user's own keeps its bottom-left colour unless --transparent is given, even
    // when the other LED is built in.
    settings.TransparentBitmaps = options.Transparent || builtInPair;
    // The pair is made in any case; a picture that a file replaces is simply not taken from it.
    Ledscroller::TRoundLeds builtIn = BuiltInLeds(BuiltInLedDiameter(options, settings, area), settings.Color);
    settings.LedOn = options.LedOnFile ? LoadPicture("--led-on", *options.LedOnFile) : std::move(builtIn.Lit);
    settings.LedOff = options.LedOffFile ? LoadPicture("--led-off", *options.LedOffFile) : std::move(builtIn.Unlit);
    CheckPitch("--right-edge", settings.RightEdge, settings.LedOff->GetWidth(), "wide");
    CheckPitch("--bottom-edge", settings.BottomEdge, settings.LedOff->GetHeight(), "high");

    settings.Width = options.Width;
    settings.Columns = options.Columns;
    settings.DefaultWidth = area.Width;
    settings.Height = options.Height;
    return settings;
}

}  // namespace QuorventaTool
