#include "DotFontInternal.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include <quorventa/ledScroller.h>

namespace Ledscroller {

// constexpr, so that the rows table below is read from it while compiling on every compiler.
constexpr std::array<unsigned char, 208> DotFont = {
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // space
    0x08, 0x08, 0x08, 0x08, 0x08, 0x00, 0x08, 0x00,  // !
    0x12, 0x12, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // "
    0x14, 0x14, 0x3E, 0x14, 0x3E, 0x14, 0x14, 0x00,  // #
    0x04, 0x0E, 0x10, 0x0C, 0x02, 0x1C, 0x08, 0x00,  // $
    0x12, 0x02, 0x04, 0x0C, 0x08, 0x10, 0x12, 0x00,  // %
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // & (blank)
    0x08, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // '
    0x08, 0x10, 0x10, 0x10, 0x10, 0x10, 0x08, 0x00,  // (
    0x04, 0x02, 0x02, 0x02, 0x02, 0x02, 0x04, 0x00,  // )
    0x00, 0x22, 0x1C, 0x3E, 0x1C, 0x22, 0x00, 0x00,  // *
    0x00, 0x08, 0x08, 0x3E, 0x08, 0x08, 0x00, 0x00,  // +
    0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x08, 0x10,  // ,
    0x00, 0x00, 0x00, 0x3E, 0x00, 0x00, 0x00, 0x00,  // -
    0x00, 0x00, 0x00, 0x00, 0x00, 0x18, 0x18, 0x00,  // .
    0x02, 0x02, 0x04, 0x04, 0x08, 0x08, 0x10, 0x00,  // /
    0x1C, 0x22, 0x26, 0x2A, 0x32, 0x22, 0x1C, 0x00,  // 0
    0x08, 0x18, 0x08, 0x08, 0x08, 0x08, 0x1C, 0x00,  // 1
    0x1C, 0x22, 0x02, 0x04, 0x08, 0x10, 0x3E, 0x00,  // 2
    0x1C, 0x22, 0x02, 0x0C, 0x02, 0x22, 0x1C, 0x00,  // 3
    0x04, 0x0C, 0x14, 0x24, 0x3E, 0x04, 0x04, 0x00,  // 4
    0x3E, 0x20, 0x20, 0x3C, 0x02, 0x22, 0x1C, 0x00,  // 5
    0x1C, 0x20, 0x20, 0x3C, 0x22, 0x22, 0x1C, 0x00,  // 6
    0x3E, 0x22, 0x02, 0x04, 0x08, 0x08, 0x08, 0x00,  // 7
    0x1C, 0x22, 0x22, 0x1C, 0x22, 0x22, 0x1C, 0x00,  // 8
    0x1C, 0x22, 0x22, 0x1E, 0x02, 0x02, 0x1C, 0x00,  // 9
};

namespace {

constexpr int DotGlyphs = DotFontLast - DotFontFirst + 1;

// A code's place in the dot font; DotGlyphs, past the last glyph, for a code without one.
int DotGlyphOf(unsigned char code)
{
    return code < DotFontFirst || code > DotFontLast ? DotGlyphs : code - DotFontFirst;
}

}  // namespace

unsigned char DotFontRow(unsigned char code, int row)
{
    const int glyph = DotGlyphOf(code);
    return glyph == DotGlyphs ? 0 : DotFont[static_cast<std::size_t>(glyph * DotFontRows + row)];
}

namespace {

// The glyphs of the dot font by row, each row's columns as bits from bit 0 for the leftmost; the
// last glyph is blank, for codes without one.
using TDotRows = std::array<std::array<std::uint8_t, DotGlyphs + 1>, DotFontRows>;

constexpr TDotRows DotRowsTable()
{
    TDotRows table{};
    for (int row = 0; row < DotFontRows; ++row)
        for (int glyph = 0; glyph < DotGlyphs; ++glyph)
            for (int column = 0; column < DotFontColumns; ++column)
                table[row][glyph] |= static_cast<std::uint8_t>(
                    (DotFont[static_cast<std::size_t>(glyph * DotFontRows + row)] >> (6 - column) & 1u) << column);
    return table;
}

constexpr TDotRows DotRows = DotRowsTable();

// Characters whose columns fill whole words.
constexpr int DotBlock = 32;
constexpr int DotBlockWords = DotBlock * DotFontColumns / 64;
static_assert(DotBlock * DotFontColumns % 64 == 0);

}  // namespace

// The text as glyphs of the dot font, blank ones added up to whole blocks.
std::vector<std::uint8_t> DotGlyphsOf(std::string_view text)
{
    std::vector<std::uint8_t> glyphs((text.size() + DotBlock - 1) / DotBlock * DotBlock, DotGlyphs);
    for (std::size_t k = 0; k < text.size(); ++k)
        glyphs[k] = static_cast<std::uint8_t>(DotGlyphOf(static_cast<unsigned char>(text[k])));
    return glyphs;
}

// One row of the glyphs' dots, a bit per glyph column, a block of them at a time: unrolled, every
// character's place in the block's words is known.
void DotRowBits(const std::vector<std::uint8_t>& glyphs, int row, std::vector<std::uint64_t>& bits)
{
    bits.resize(glyphs.size() / DotBlock * DotBlockWords);
    const auto& dots = DotRows[static_cast<std::size_t>(row)];
    std::uint64_t* to = bits.data();
    for (std::size_t k = 0; k < glyphs.size(); k += DotBlock, to += DotBlockWords) {
        std::uint64_t words[DotBlockWords + 1] = {};
#pragma GCC unroll 32
        for (int j = 0; j < DotBlock; ++j) {
            const std::uint64_t columns = dots[glyphs[k + static_cast<std::size_t>(j)]];
            const int at = j * DotFontColumns;
            words[at / 64] |= columns << (at % 64);
            if (at % 64 > 64 - DotFontColumns) words[at / 64 + 1] |= columns >> (64 - at % 64);
        }
        std::copy_n(words, DotBlockWords, to);
    }
}

}  // namespace Ledscroller
