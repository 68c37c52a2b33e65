// Internal to the package: not installed.
#pragma once
// The writers that fill the strip's rows, as a table of functions. The portable set, in plain
// C++, is always there and is the reference; a set built for wider vector instructions would be
// registered over it where the processor has them, and write the same pixels. The environment
// variable QV_DISABLE, set names separated by spaces or commas, or "all", switches sets off.
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <span>
#include <string_view>

namespace Ledscroller::Strip {

// Pixels written at once along a row: 64 bytes.
inline constexpr int Chunk = 16;

// A run: a row's pattern of period pixels repeated to the shortest length that is whole chunks.
constexpr int RunLength(int period) { return std::lcm(period, Chunk); }

// A mask of lit cells: cell x is bit x % 64 of word x / 64, and a word past the row's last cell
// is there to be read. Groups: for each way CellsPerGroup cells side by side can be lit (bit j
// lights cell j), the group's pixels, way after way.
constexpr int CellsPerGroup(int cellWidth) { return cellWidth <= 16 ? 4 : 1; }
constexpr std::size_t GroupsPixels(int cellWidth)
{
    const int group = CellsPerGroup(cellWidth);
    return (std::size_t{1} << group) * static_cast<std::size_t>(group) * static_cast<std::size_t>(cellWidth);
}

struct TRowWriters {
    // The name QV_DISABLE gives.
    std::string_view Name;
    // The row's width pixels from a run of length pixels.
    void (*WriteRun)(const std::uint32_t* run, int length, std::uint32_t* row, int width);
    // The row's width pixels, cells of cellWidth pixels, lit where the mask has their bit.
    void (*WriteMaskedRow)(std::uint32_t* row, int width, const std::uint64_t* lit, const std::uint32_t* groups,
                           int cellWidth);
};

// Every set this processor has, the portable one first and the preferred one last, whatever
// QV_DISABLE says.
std::span<const TRowWriters> RowWriterSets();
// The preferred set that disabled, a list as QV_DISABLE holds, leaves on; the portable set
// stays on whatever it lists.
const TRowWriters& ChooseRowWriters(std::string_view disabled);
// The set chosen from QV_DISABLE the first time it is asked for.
const TRowWriters& RowWriters();

const TRowWriters& PortableRowWriters();

}  // namespace Ledscroller::Strip
