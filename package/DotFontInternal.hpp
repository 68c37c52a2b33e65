// Internal to quorventa.bpl; not installed.
#pragma once
// The dot font's glyphs packed as bits, a row of a text at a time, for the strip.
#include <cstdint>
#include <string_view>
#include <vector>

namespace Ledscroller {

// The text's characters as glyphs of the dot font, blank ones added up to whole blocks.
std::vector<std::uint8_t> DotGlyphsOf(std::string_view text);
// A row of a glyph of DotGlyphsOf, column j as bit j.
std::uint8_t DotGlyphRow(std::uint8_t glyph, int row);
// One row of the glyphs' dots, a bit per glyph column from bit 0 of bits' first word.
void DotRowBits(const std::vector<std::uint8_t>& glyphs, int row, std::vector<std::uint64_t>& bits);

}  // namespace Ledscroller
