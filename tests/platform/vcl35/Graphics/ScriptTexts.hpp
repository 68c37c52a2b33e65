#pragma once
// Short texts of five languages with the single-byte code page each is written in, and the ink the
// canvas draws for a text.
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include <quorventa/Graphics.hpp>

namespace QvTest {

struct TScript {
    const char* Language;
    int CodePage;
    const char* Utf8;
    std::u32string Characters;
};

inline std::ostream& operator<<(std::ostream& out, const TScript& s) { return out << s.Language; }

inline const std::vector<TScript>& ScriptTexts()
{
    static const std::vector<TScript> scripts{
        {"German", 1252, "Größe Straße", U"Größe Straße"},
        {"French", 1252, "Où êtes-vous, garçon ?", U"Où êtes-vous, garçon ?"},
        {"Polish", 1250, "Zażółć gęślą jaźń", U"Zażółć gęślą jaźń"},
        {"Russian", 1251, "Съешь же ещё", U"Съешь же ещё"},
        {"Greek", 1253, "Ξεσκεπάζω ψυχή", U"Ξεσκεπάζω ψυχή"},
    };
    return scripts;
}

constexpr int EmPixels = 16;

// Rows of '#' for ink and '.' for none, cut to the ink's box.
using TArt = std::vector<std::string>;

inline TArt Cropped(std::vector<std::string> rows)
{
    const auto inked = [](const std::string& row) { return row.find('#') != std::string::npos; };
    rows.erase(rows.begin(), std::find_if(rows.begin(), rows.end(), inked));
    rows.erase(std::find_if(rows.rbegin(), rows.rend(), inked).base(), rows.end());
    std::size_t left = std::string::npos;
    std::size_t right = 0;
    for (const std::string& row : rows)
        if (inked(row)) {
            left = std::min(left, row.find('#'));
            right = std::max(right, row.rfind('#') + 1);
        }
    for (std::string& row : rows) row = row.substr(left, right - left);
    return rows;
}

// What the canvas draws for text in the process's code page.
inline TArt CanvasArt(const System::AnsiString& text)
{
    Graphics::TBitmap bitmap;
    Graphics::TCanvas* const canvas = bitmap.GetCanvas();
    canvas->GetFont()->SetName("DejaVu Sans");
    canvas->GetFont()->SetHeight(-EmPixels);
    bitmap.SetSize(canvas->TextWidth(text), canvas->TextHeight(text));
    canvas->TextOut(0, 0, text);
    std::vector<std::string> rows;
    for (int y = 0; y < bitmap.GetHeight(); ++y) {
        std::string row;
        for (int x = 0; x < bitmap.GetWidth(); ++x) row += bitmap.ScanLine(y)[x] == 0xFFFFFF ? '.' : '#';
        rows.push_back(row);
    }
    return Cropped(rows);
}

}  // namespace QvTest
