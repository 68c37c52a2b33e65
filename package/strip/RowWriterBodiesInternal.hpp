// Internal to the package: not installed.
#pragma once
// The row writers' bodies in plain C++, inlined into each set's functions, which the compiler
// builds for that set's instructions.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "RowWritersInternal.hpp"

namespace Ledscroller::Strip::Bodies {

template <int Size>
[[gnu::always_inline]] inline void CopyChunkOf(std::uint32_t*& to, const std::uint32_t*& from, int count)
{
    if ((count & Size) == 0) return;
    std::memcpy(to, from, Size * sizeof(std::uint32_t));
    to += Size;
    from += Size;
}

// A few pixels, an LED's row: copied by chunks the size of count's bits rather than by a call
// of the C library's memcpy for each (a loop of chunks would be turned into that call).
[[gnu::always_inline]] inline void CopyFewPixels(std::uint32_t* to, const std::uint32_t* from, int count)
{
    if (count >= 32) {
        std::memcpy(to, from, static_cast<std::size_t>(count) * sizeof(std::uint32_t));
        return;
    }
    CopyChunkOf<16>(to, from, count);
    CopyChunkOf<8>(to, from, count);
    CopyChunkOf<4>(to, from, count);
    CopyChunkOf<2>(to, from, count);
    CopyChunkOf<1>(to, from, count);
}

// Chunk by chunk, which the compiler copies by moves where one copy of many chunks would be a
// string instruction, slow to start.
[[gnu::always_inline]] inline void CopyChunks(std::uint32_t* to, const std::uint32_t* from, int pixels)
{
    for (int chunk = 0; chunk < pixels; chunk += Chunk)
        std::memcpy(to + chunk, from + chunk, Chunk * sizeof(std::uint32_t));
}

// A run of Chunks chunks copied into the function's own locals, which the compiler can keep in
// registers, so that each store needs no load.
template <int Chunks>
[[gnu::always_inline]] inline void WriteRunsHeld(const std::uint32_t* run, std::uint32_t* row, int runs)
{
    constexpr int length = Chunks * Chunk;
    std::uint32_t held[length];
    CopyChunks(held, run, length);
    for (std::uint32_t* const end = row + runs * length; row != end; row += length) CopyChunks(row, held, length);
}

// WriteRunsHeld for the first of ChunkCounts that length is, or from memory.
template <int... ChunkCounts>
[[gnu::always_inline]] inline void WriteRunsOfLength(const std::uint32_t* run, int length, std::uint32_t* row, int runs,
                                                     std::integer_sequence<int, ChunkCounts...>)
{
    if (((length == ChunkCounts * Chunk && (WriteRunsHeld<ChunkCounts>(run, row, runs), true)) || ...)) return;
    for (std::uint32_t* const end = row + runs * length; row != end; row += length) CopyChunks(row, run, length);
}

// Pixels of a row written from the run before the rest is copied from the row's start: past a
// few, calls of the C library's memcpy, which has the processor's widest stores, are faster; the
// block stays in the first-level cache.
inline constexpr int RunPixelsWritten = 256;

// Whole runs up to RunPixelsWritten, from registers for runs of up to eight chunks (cells up to 8
// pixels wide), then the row's start over and over, the last cut.
[[gnu::always_inline]] inline void WriteRun(const std::uint32_t* run, int length, std::uint32_t* row, int width)
{
    if (width < length) {
        CopyFewPixels(row, run, width);
        return;
    }
    const int block = std::max(1, std::min(width, RunPixelsWritten) / length) * length;
    WriteRunsOfLength(run, length, row, block / length, std::integer_sequence<int, 1, 2, 3, 4, 5, 6, 7, 8>{});
    for (int x = block; x < width; x += block)
        std::memcpy(row + x, row, static_cast<std::size_t>(std::min(block, width - x)) * sizeof(std::uint32_t));
}

// Mask columns read at once, which a word holds whole; the mask keeps a word past its last column.
inline constexpr int MaskBlock = 16;

// Bit j for column column + j, set where the LED is lit; column is a multiple of MaskBlock.
[[gnu::always_inline]] inline unsigned LitBits(const std::uint64_t* lit, int column)
{
    return static_cast<unsigned>(lit[column >> 6] >> (column & 63)) & ((1u << MaskBlock) - 1);
}

// Group by group from the left, the last cut at the row's end. Where CellWidth is not 0, it is
// the cell's width, so that the compiler knows a group's size and copies it by moves.
template <int CellWidth>
[[gnu::always_inline]] inline void DrawGroups(std::uint32_t* row, int width, const std::uint64_t* lit,
                                              const std::uint32_t* groups, int cellWidth)
{
    const int cells = CellWidth > 0 ? CellWidth : cellWidth;
    const int group = CellsPerGroup(cells);
    const int groupPixels = group * cells;
    const unsigned ways = (1u << group) - 1;
    const auto copy = [&](std::uint32_t* to, unsigned way, int count) {
        const std::uint32_t* const from = groups + static_cast<std::ptrdiff_t>(way & ways) * groupPixels;
        if constexpr (CellWidth > 0) {
            static_assert(CellWidth <= 16, "four cells a group");
            if (count == groupPixels) {
                std::memcpy(to, from, sizeof(std::uint32_t) * 4 * CellWidth);
                return;
            }
        }
        CopyFewPixels(to, from, count);
    };
    const int blockPixels = MaskBlock / group * groupPixels;
    int x = 0;
    int column = 0;
    for (; x + blockPixels <= width; x += blockPixels, column += MaskBlock) {
        const unsigned bits = LitBits(lit, column);
#pragma GCC unroll 16
        for (int shift = 0, at = 0; shift < MaskBlock; shift += group, at += groupPixels)
            copy(row + x + at, bits >> shift, groupPixels);
    }
    for (unsigned bits = LitBits(lit, column); x < width; bits >>= group, x += groupPixels)
        copy(row + x, bits, std::min(groupPixels, width - x));
}

// DrawGroups for the first of CellWidths that is cellWidth, or for any width.
template <int... CellWidths>
[[gnu::always_inline]] inline void DrawGroupsOfWidth(std::uint32_t* row, int width, const std::uint64_t* lit,
                                                     const std::uint32_t* groups, int cellWidth,
                                                     std::integer_sequence<int, CellWidths...>)
{
    const bool drawn =
        ((cellWidth == CellWidths && (DrawGroups<CellWidths>(row, width, lit, groups, cellWidth), true)) || ...);
    if (!drawn) DrawGroups<0>(row, width, lit, groups, cellWidth);
}

// Cells up to 8 pixels wide, the common LEDs of one to seven pixels and their edge, with a
// group's size the compiler knows.
[[gnu::always_inline]] inline void WriteMaskedRow(std::uint32_t* row, int width, const std::uint64_t* lit,
                                                  const std::uint32_t* groups, int cellWidth)
{
    DrawGroupsOfWidth(row, width, lit, groups, cellWidth, std::integer_sequence<int, 1, 2, 3, 4, 5, 6, 7, 8>{});
}

}  // namespace Ledscroller::Strip::Bodies
