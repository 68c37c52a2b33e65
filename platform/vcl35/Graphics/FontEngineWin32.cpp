#include "FontEngineInternal.hpp"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <type_traits>
#include <string>
#include <utility>

#include "../Sysutils/Utf16Win32Internal.hpp"
#include "DibSectionWin32Internal.hpp"

namespace Graphics::FontEngine {

namespace {

[[noreturn]] void Fail(const char* call, const std::string& subject)
{
    throw Sysutils::EFontError(std::string(call) + " failed for " + subject + ": " +
                               Sysutils::Detail::SystemErrorText(::GetLastError()));
}

bool SameName(const std::string& name, const char* generic)
{
    return name.size() == std::strlen(generic) &&
           std::equal(name.begin(), name.end(), generic, [](char a, char b) { return (a | 0x20) == (b | 0x20); });
}

// fontconfig's generic names, which Linux resolves to its default faces, become the system's
// families here; sans (the default name) is the face the system draws its own text with.
void SetFace(LOGFONTW& font, const std::string& name)
{
    if (name.empty() || SameName(name, "sans") || SameName(name, "sans-serif")) {
        LOGFONTW system{};
        ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof system, &system);
        std::wcsncpy(font.lfFaceName, system.lfFaceName, LF_FACESIZE - 1);
        font.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    } else if (SameName(name, "serif")) {
        font.lfPitchAndFamily = VARIABLE_PITCH | FF_ROMAN;
    } else if (SameName(name, "monospace") || SameName(name, "mono")) {
        font.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    } else {
        const std::wstring face = Sysutils::Detail::Utf8ToUtf16(name);
        std::wcsncpy(font.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    }
}

// Larger than any font made for a board, small enough to read whole.
constexpr std::uint64_t MaxFontFileBytes = 64u << 20;

// The family a TrueType or OpenType file names itself by: name 1 of its first font in a record of
// the Windows platform (3), UTF-16 big-endian; empty where it names none. Every offset is checked.
std::wstring FamilyInFile(const std::string& bytes)
{
    const auto u16 = [&](std::size_t at) -> std::uint32_t {
        return at + 2 <= bytes.size() ? static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at]) << 8 |
                                                                   static_cast<unsigned char>(bytes[at + 1]))
                                      : 0;
    };
    const auto u32 = [&](std::size_t at) { return u16(at) << 16 | u16(at + 2); };
    const auto tagAt = [&](std::size_t at, const char* tag) {
        return at + 4 <= bytes.size() && bytes.compare(at, 4, tag) == 0;
    };
    const std::size_t font = tagAt(0, "ttcf") ? u32(12) : 0;
    for (std::uint32_t table = 0; table < u16(font + 4); ++table) {
        const std::size_t record = font + 12 + 16 * std::size_t{table};
        if (!tagAt(record, "name")) continue;
        const std::size_t names = u32(record + 8);
        const std::size_t strings = names + u16(names + 4);
        for (std::uint32_t each = 0; each < u16(names + 2); ++each) {
            const std::size_t entry = names + 6 + 12 * std::size_t{each};
            if (u16(entry) != 3 || u16(entry + 6) != 1) continue;
            std::wstring family;
            for (std::uint32_t k = 0; k + 1 < u16(entry + 8); k += 2)
                family += static_cast<wchar_t>(u16(strings + u16(entry + 10) + k));
            return family;
        }
    }
    return {};
}

// Font files registered for this process alone, each once, with the family they name themselves by.
class TPrivateFonts {
public:
    std::string FamilyOf(const std::string& fileName)
    {
        std::lock_guard lock(mutex_);
        const auto known = families_.find(fileName);
        if (known != families_.end()) return known->second;
        const std::wstring family = FamilyInFile(Sysutils::ReadRegularFile(fileName, MaxFontFileBytes, "font file"));
        if (family.empty() ||
            ::AddFontResourceExW(Sysutils::Detail::Utf8ToUtf16(fileName).c_str(), FR_PRIVATE, nullptr) == 0)
            throw Sysutils::EInvalidGraphic(Sysutils::Quoted(fileName) + " is no font that GDI reads");
        return families_.emplace(fileName, Sysutils::Detail::Utf16ToUtf8(family)).first->second;
    }

private:
    std::mutex mutex_;
    std::map<std::string, std::string> families_;
};

TPrivateFonts& PrivateFonts()
{
    static TPrivateFonts fonts;
    return fonts;
}

std::string FaceOf(const TFontKey& key) { return key.File.empty() ? key.Name : PrivateFonts().FamilyOf(key.File); }

// One code point as the wide-character calls take it, a surrogate pair beyond the first plane.
std::wstring Utf16Of(char32_t code)
{
    if (code < 0x10000) return std::wstring(1, static_cast<wchar_t>(code));
    const char32_t beyond = code - 0x10000;
    return {static_cast<wchar_t>(0xD800 + (beyond >> 10)), static_cast<wchar_t>(0xDC00 + (beyond & 0x3FF))};
}

struct TObjectDeleter {
    void operator()(HGDIOBJ object) const { ::DeleteObject(object); }
};
using TGdiObject = std::unique_ptr<std::remove_pointer_t<HGDIOBJ>, TObjectDeleter>;
struct TDcDeleter {
    void operator()(HDC dc) const { ::DeleteDC(dc); }
};

using TDcHolder = std::unique_ptr<HDC__, TDcDeleter>;

// The font's metrics, from a context of their own.
TEXTMETRICW MetricsOf(HFONT font, const std::string& subject)
{
    const TDcHolder dc(::CreateCompatibleDC(nullptr));
    if (!dc) Fail("CreateCompatibleDC", subject);
    TEXTMETRICW metrics{};
    ::SelectObject(dc.get(), font);
    if (!::GetTextMetricsW(dc.get(), &metrics)) Fail("GetTextMetrics", subject);
    return metrics;
}

// Every glyph's pixels are read, so the room around the pen is what a slanted or accented glyph
// needs.
int MarginFor(const TEXTMETRICW& metrics) { return std::max<int>(metrics.tmHeight / 2, 2) + metrics.tmOverhang; }

// A white-on-black 32-bit picture, the pen on a baseline inside it with room around for what a
// glyph draws before its origin, above its ascent or past its advance.
class TGlyphCanvas {
public:
    TGlyphCanvas(HFONT font, const std::string& subject)
        : subject_(subject),
          metrics_(MetricsOf(font, subject)),
          penX_(MarginFor(metrics_)),
          baseline_(MarginFor(metrics_) + metrics_.tmAscent),
          picture_(2 * MarginFor(metrics_) + metrics_.tmMaxCharWidth, 2 * MarginFor(metrics_) + metrics_.tmHeight,
                   [&](const char* call) { Fail(call, subject); })
    {
        Select(font);
        ::SetTextAlign(Dc(), TA_BASELINE | TA_LEFT | TA_NOUPDATECP);
        ::SetBkMode(Dc(), TRANSPARENT);
        ::SetTextColor(Dc(), RGB(255, 255, 255));
    }

    const TEXTMETRICW& Metrics() const { return metrics_; }

    // Draws with another font of the same size until the returned guard goes, which must be before
    // that font is deleted.
    auto DrawingWith(HFONT font)
    {
        struct TRestore {
            HDC Dc;
            HGDIOBJ Font;
            ~TRestore() { ::SelectObject(Dc, Font); }
        };
        return TRestore{Dc(), Select(font)};
    }

    // What TextOut draws for one character: its ink relative to the pen and its advance.
    TGlyph Draw(char32_t code)
    {
        const std::wstring text = Utf16Of(code);
        const int length = static_cast<int>(text.size());
        std::fill(picture_.Row(0), picture_.Row(0) + picture_.PixelCount(), 0u);
        SIZE extent{};
        if (!::GetTextExtentPoint32W(Dc(), text.c_str(), length, &extent)) Fail("GetTextExtentPoint32", subject_);
        if (!::TextOutW(Dc(), penX_, baseline_, text.c_str(), length)) Fail("TextOut", subject_);
        ::GdiFlush();
        TGlyph glyph;
        glyph.Advance = extent.cx;
        for (int y = 0; y < picture_.Height(); ++y) {
            const std::uint32_t* row = picture_.Row(y);
            for (int x = 0; x < picture_.Width(); ++x) {
                if (row[x] == 0) continue;
                const int start = x;
                while (x < picture_.Width() && row[x] != 0) ++x;
                glyph.AddRun({y - baseline_, start - penX_, x - penX_});
            }
        }
        return glyph;
    }

private:
    HDC Dc() const { return picture_.Dc(); }
    HGDIOBJ Select(HFONT font)
    {
        const HGDIOBJ previous = ::SelectObject(Dc(), font);
        if (!previous || previous == HGDI_ERROR) Fail("SelectObject", subject_);
        return previous;
    }

    std::string subject_;
    TEXTMETRICW metrics_;
    int penX_;
    int baseline_;
    Win32::TDibSection picture_;
};

TGdiObject CreateFont(const LOGFONTW& description, const std::string& subject)
{
    TGdiObject font(::CreateFontIndirectW(&description));
    if (!font) Fail("CreateFontIndirect", subject);
    return font;
}

// A font and the canvas it draws on, kept for the characters drawn after the table; the font is
// declared first, so it outlives the canvas that selects it.
struct TDrawingFont {
    TDrawingFont(TGdiObject font, const std::string& subject)
        : Font(std::move(font)), Canvas(static_cast<HFONT>(Font.get()), subject)
    {
    }
    TGdiObject Font;
    TGlyphCanvas Canvas;
    std::mutex Mutex;
};

// The rows that the system's own underline or strikeout inks under a space, which has no ink of
// its own.
std::vector<TRule> Rules(TGlyphCanvas& canvas, LOGFONTW description, TFontStyles style, const std::string& subject)
{
    std::vector<TRule> rules;
    const auto add = [&](BYTE LOGFONTW::*flag) {
        LOGFONTW ruled = description;
        ruled.*flag = TRUE;
        const TGdiObject font = CreateFont(ruled, subject);
        const auto drawing = canvas.DrawingWith(static_cast<HFONT>(font.get()));
        const TGlyph space = canvas.Draw(U' ');
        if (space.HasInk()) {
            const auto [top, bottom] = std::minmax_element(
                space.Runs.begin(), space.Runs.end(), [](const TInkRun& a, const TInkRun& b) { return a.Row < b.Row; });
            rules.push_back({top->Row, bottom->Row + 1});
        }
    };
    if (style & fsUnderline) add(&LOGFONTW::lfUnderline);
    if (style & fsStrikeOut) add(&LOGFONTW::lfStrikeOut);
    return rules;
}

std::shared_ptr<const TSizedFont> Rasterise(const TFontKey& key, int height)
{
    const std::string subject = "font " + Sysutils::Quoted(key.Name) + " of height " + std::to_string(height);
    LOGFONTW description{};
    description.lfHeight = height;
    description.lfWeight = (key.Style & fsBold) ? FW_BOLD : FW_NORMAL;
    description.lfItalic = (key.Style & fsItalic) ? TRUE : FALSE;
    description.lfCharSet = ANSI_CHARSET;
    description.lfOutPrecision = OUT_DEFAULT_PRECIS;
    description.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    description.lfQuality = NONANTIALIASED_QUALITY;
    SetFace(description, FaceOf(key));
    auto drawing = std::make_shared<TDrawingFont>(CreateFont(description, subject), subject);
    TGlyphCanvas& canvas = drawing->Canvas;
    const int tablePage = key.CodePage == System::CodePageUtf8 ? 1252 : key.CodePage;
    std::array<TGlyph, 256> glyphs;
    for (unsigned code = 0; code < glyphs.size(); ++code)
        if (const char32_t unicode = System::SingleByteCharacter(tablePage, static_cast<unsigned char>(code)))
            glyphs[code] = canvas.Draw(unicode);
    const TEXTMETRICW metrics = canvas.Metrics();
    std::vector<TRule> rules = Rules(canvas, description, key.Style, subject);
    TGlyphSource source = [drawing](char32_t code) {
        std::lock_guard lock(drawing->Mutex);
        return drawing->Canvas.Draw(code);
    };
    return std::make_shared<const TSizedFont>(key.CodePage, std::move(glyphs), std::move(source), std::move(rules),
                                              metrics.tmAscent, metrics.tmDescent);
}

// The em GDI picks for a cell: the cell less its internal leading.
int EmOfCell(const TFontKey& key, int cell)
{
    LOGFONTW description{};
    description.lfHeight = cell;
    description.lfCharSet = ANSI_CHARSET;
    SetFace(description, FaceOf(key));
    const std::string subject = "font " + Sysutils::Quoted(key.Name);
    const TGdiObject font = CreateFont(description, subject);
    const TEXTMETRICW metrics = MetricsOf(static_cast<HFONT>(font.get()), subject);
    return std::max<int>(1, metrics.tmHeight - metrics.tmInternalLeading);
}

}  // namespace

// Negative heights are the em in pixels and 0 is the default size. A positive height is the cell,
// and the line must fit in it with the ink of every character: GDI's own em for the cell is a
// guess, so the largest em whose whole line fits is looked for from just above it.
std::shared_ptr<const TSizedFont> RasteriseFont(const TFontKey& key)
{
    if (key.Height <= 0) return Rasterise(key, key.Height == 0 ? -DefaultEmPixels : key.Height);
    for (int em = EmOfCell(key, key.Height) + 2;; --em) {
        std::shared_ptr<const TSizedFont> font = Rasterise(key, -em);
        if (em == 1 || font->LineHeight() <= key.Height) return font;
    }
}

void CheckFontFile(const std::string& fileName) { PrivateFonts().FamilyOf(fileName); }

}  // namespace Graphics::FontEngine
