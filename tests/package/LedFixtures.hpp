#pragma once
// Small fixtures for the LED control's tests: pictures written as character art, an expected
// strip composed pixel by pixel, and a scroller that steps on demand.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <quorventa/Forms.hpp>
#include <quorventa/Graphics.hpp>

#include "Golden.hpp"
#include <quorventa/ledScroller.h>

namespace QvTest {

using Graphics::TBitmap;
using Graphics::TColor;

// The colours of the character art in these tests.
inline const std::map<char, TColor>& Palette()
{
    static const std::map<char, TColor> palette = {
        {'.', 0x00FFFFFF}, {'g', 0x00008000}, {'B', 0x00FF0000}, {'b', 0x00800000},
        {'R', 0x000000FF}, {'r', 0x00000080}, {'k', 0x00000000}, {'y', 0x0000FFFF},
    };
    return palette;
}

inline std::unique_ptr<TBitmap> Picture(const std::vector<std::string>& rows)
{
    auto picture = std::make_unique<TBitmap>();
    picture->SetSize(rows.empty() ? 0 : static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    for (int y = 0; y < picture->GetHeight(); ++y)
        for (int x = 0; x < picture->GetWidth(); ++x)
            picture->ScanLine(y)[x] = static_cast<std::uint32_t>(Palette().at(rows[y][x]));
    return picture;
}

inline std::string Art(TBitmap& picture)
{
    std::string chars;
    std::vector<TColor> colors;
    for (const auto& [symbol, color] : Palette()) {
        chars += symbol;
        colors.push_back(color);
    }
    return PixelArt(picture, chars, colors);
}

inline std::string Art(const std::vector<std::string>& rows)
{
    std::string art;
    for (const auto& row : rows) art += row + "\n";
    return art;
}

// Draws a picture pixel by pixel, skipping its bottom-left colour when transparent: the oracle
// for what the control's strip must hold.
inline void Stamp(TBitmap& target, const TBitmap& picture, int left, int top, bool transparent)
{
    if (picture.GetEmpty()) return;
    const std::uint32_t key = picture.ScanLine(picture.GetHeight() - 1)[0];
    for (int y = 0; y < picture.GetHeight(); ++y)
        for (int x = 0; x < picture.GetWidth(); ++x) {
            const int tx = left + x;
            const int ty = top + y;
            const std::uint32_t pixel = picture.ScanLine(y)[x];
            if (tx < 0 || ty < 0 || tx >= target.GetWidth() || ty >= target.GetHeight()) continue;
            if (transparent && pixel == key) continue;
            target.ScanLine(ty)[tx] = pixel;
        }
}

// The strip as the layout rules give it: Color, the unlit picture in every whole cell of the
// grid (and cut at the right edge), then the lit picture at each lit cell in drawing order.
struct TExpectedStrip {
    int Width;
    int Height;
    int CellWidth;
    int CellHeight;
    TColor Color;
    const TBitmap* LedOff;
    const TBitmap* LedOn;
    bool Transparent;

    std::unique_ptr<TBitmap> Compose(const std::vector<std::pair<int, int>>& litCellsInOrder) const
    {
        auto strip = std::make_unique<TBitmap>();
        strip->SetSize(Width, Height);
        // One column of unlit LEDs, cut at its own bottom, stamped across and cut at the right.
        TBitmap column;
        column.SetSize(CellWidth, Height);
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < CellWidth; ++x) column.ScanLine(y)[x] = static_cast<std::uint32_t>(Color);
        for (int i = 0; i < Height / CellHeight; ++i) Stamp(column, *LedOff, 0, i * CellHeight, Transparent);
        for (int x = 0; x < Width; x += CellWidth) Stamp(*strip, column, x, 0, false);
        for (const auto& [left, top] : litCellsInOrder) Stamp(*strip, *LedOn, left, top, Transparent);
        return strip;
    }
};

// The dot-font board of the scroll tests: a pitch of 5, laid out for scrolling, so that its strip
// is 6 * 5 * |text| pixels and two boards wide.
inline void MakeDotBoard(Ledscroller::TLedScroller& scroller, const char* text)
{
    scroller.UseFont = false;
    auto off = Picture({"bbbb"});
    scroller.SetImageLedOff(off.get());
    scroller.SetScrolled(true);
    scroller.SetText(text);
}

// A control on a form of its own, so that it has a window; the form goes with the fixture.
class TScrollerOnForm {
public:
    TScrollerOnForm()
        : form_(std::make_unique<Forms::TForm>(nullptr)), scroller_(new Ledscroller::TLedScroller(form_.get()))
    {
        form_->SetBounds(0, 0, 200, 60);
        scroller_->SetParent(form_.get());
    }
    Forms::TForm& Form() { return *form_; }
    Ledscroller::TLedScroller& Scroller() { return *scroller_; }

private:
    std::unique_ptr<Forms::TForm> form_;
    Ledscroller::TLedScroller* scroller_;  // owned by the form
};

}  // namespace QvTest
