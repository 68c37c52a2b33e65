// The strip's row writers: every set this processor has writes the portable set's pixels, and
// those are the pixels the writers' inputs describe.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RowWritersInternal.hpp"

namespace {

using Ledscroller::Strip::CellsPerGroup;
using Ledscroller::Strip::ChooseRowWriters;
using Ledscroller::Strip::GroupsPixels;
using Ledscroller::Strip::RowWriterSets;
using Ledscroller::Strip::RunLength;
using Ledscroller::Strip::TRowWriters;

// Compares the row writers in two steps: the portable set is checked pixel by pixel against an
// expectation worked out here, then every available set is compared with the portable one. Inputs
// have distinct pixels, so a misplaced pixel shows up, and each row carries guard pixels behind it
// that reveal a write past its end. The ranges cover each cell width up to 17 with each row width
// from 0 to 70. A final test covers choosing a set by the names that are disabled.
constexpr int MaxCellWidth = 17;
constexpr int MaxRowWidth = 70;
// Every way this many cells side by side can be lit, repeated along the row.
constexpr int BandCells = 8;
// Pixels past the row, which no writer may touch.
constexpr int Guard = 40;
constexpr std::uint32_t GuardPixel = 0xDEADBEEF;

// The portable set has to be first in the list. The reference outlives the call, so RowWriterSets
// must hand out a view of lasting storage, not a fresh container.
const TRowWriters& Portable() { return RowWriterSets().front(); }

// The guard is part of the vector, so a write of up to 40 pixels too far stays in owned memory and
// is seen by the comparison.
std::vector<std::uint32_t> Row(int width) { return std::vector<std::uint32_t>(width + Guard, GuardPixel); }

// Rows as written, the guard after them.
std::vector<std::uint32_t> WrittenRun(const TRowWriters& set, const std::vector<std::uint32_t>& run, int width)
{
    std::vector<std::uint32_t> row = Row(width);
    set.WriteRun(run.data(), static_cast<int>(run.size()), row.data(), width);
    return row;
}

std::vector<std::uint32_t> WrittenMaskedRow(const TRowWriters& set, const std::vector<std::uint64_t>& lit,
                                            const std::vector<std::uint32_t>& groups, int cellWidth, int width)
{
    std::vector<std::uint32_t> row = Row(width);
    set.WriteMaskedRow(row.data(), width, lit.data(), groups.data(), cellWidth);
    return row;
}

// A run of a pattern whose pixels all differ.
std::vector<std::uint32_t> RunOfPeriod(int period)
{
    std::vector<std::uint32_t> run(static_cast<std::size_t>(RunLength(period)));
    // With period 3 the run is 0x100, 0x101, 0x102, 0x100 and so on, up to the length RunLength
    // asks for.
    for (std::size_t at = 0; at < run.size(); ++at) run[at] = 0x100 + static_cast<std::uint32_t>(at) % period;
    return run;
}

// Groups whose pixels all differ: way w's pixel p is (w << 16) | p.
std::vector<std::uint32_t> DistinctGroups(int cellWidth)
{
    std::vector<std::uint32_t> groups(GroupsPixels(cellWidth));
    // A group is several neighbouring cells written together, and the table holds one such stretch
    // of pixels for each way of lighting them. If a group had 8 pixels, entry 19 would be pixel 3
    // of way 2, 0x20003.
    const std::size_t groupPixels = static_cast<std::size_t>(CellsPerGroup(cellWidth) * cellWidth);
    for (std::size_t at = 0; at < groups.size(); ++at)
        groups[at] = static_cast<std::uint32_t>(at / groupPixels << 16 | at % groupPixels);
    return groups;
}

// The band's pattern, bit j lighting cell j, over and over; a word past the row's last cell.
std::vector<std::uint64_t> LitCells(unsigned pattern)
{
    // Cells one pixel wide need 70 bits, so two words; the spare third keeps reads of a last group
    // that reaches past the row inside the vector.
    std::vector<std::uint64_t> lit((MaxRowWidth + 63) / 64 + 1);
    // Pattern 5 lights cells 0 and 2, then 8 and 10, and so on through all 192 bits.
    for (int cell = 0; cell < static_cast<int>(lit.size()) * 64; ++cell)
        lit[cell / 64] |= std::uint64_t{pattern >> (cell % BandCells) & 1u} << (cell % 64);
    return lit;
}

// Cell 69, for example, is bit 5 of word 1.
bool IsLit(const std::vector<std::uint64_t>& lit, int cell) { return (lit[cell / 64] >> (cell % 64) & 1u) != 0; }

// Pixel x as the groups and the mask describe it.
std::uint32_t ExpectedMaskedPixel(const std::vector<std::uint64_t>& lit, const std::vector<std::uint32_t>& groups,
                                  int cellWidth, int x)
{
    const int group = CellsPerGroup(cellWidth);
    const int groupPixels = group * cellWidth;
    // The first cell of the group that x falls in. With 4 cells of 3 pixels to a group, x = 17
    // lies in the second group, whose first cell is 4, at pixel 5 of its 12.
    const int first = x / groupPixels * group;
    unsigned way = 0;
    // The leftmost cell of the group is the lowest bit of the way, the order in which the groups
    // table is indexed.
    for (int j = 0; j < group; ++j) way |= (IsLit(lit, first + j) ? 1u : 0u) << j;
    return groups[static_cast<std::size_t>(way) * groupPixels + x % groupPixels];
}

std::string Where(const TRowWriters& set, int cellWidth, int width)
{
    return std::string(set.Name) + ", cells " + std::to_string(cellWidth) + " wide, row " + std::to_string(width);
}

TEST(RowWriters, PortableRunsRepeatTheRunAndStopAtTheRowsEnd)
{
    for (int period = 1; period <= MaxCellWidth; ++period) {
        const std::vector<std::uint32_t> run = RunOfPeriod(period);
        // Starts at 0, where the whole vector must still be guard pixels.
        for (int width = 0; width <= MaxRowWidth; ++width) {
            const std::vector<std::uint32_t> row = WrittenRun(Portable(), run, width);
            for (int x = 0; x < width + Guard; ++x)
                ASSERT_EQ(row[x], x < width ? run[x % run.size()] : GuardPixel)
                    << Where(Portable(), period, width) << ", x " << x;
        }
    }
}

TEST(RowWriters, EverySetWritesThePortableRuns)
{
    for (const TRowWriters& set : RowWriterSets())
        for (int period = 1; period <= MaxCellWidth; ++period) {
            const std::vector<std::uint32_t> run = RunOfPeriod(period);
            // Whole vectors are compared, guard included, so a set that writes too far fails here
            // too.
            for (int width = 0; width <= MaxRowWidth; ++width)
                ASSERT_EQ(WrittenRun(set, run, width), WrittenRun(Portable(), run, width)) << Where(set, period, width);
        }
}

TEST(RowWriters, PortableMaskedRowsLightTheCellsTheMaskHas)
{
    for (int cellWidth = 1; cellWidth <= MaxCellWidth; ++cellWidth) {
        const std::vector<std::uint32_t> groups = DistinctGroups(cellWidth);
        // All 256 ways of lighting eight cells; with 17 cell widths and 71 row widths that is
        // 308,992 rows, and the next masked test repeats them for every set.
        for (unsigned pattern = 0; pattern < 1u << BandCells; ++pattern) {
            const std::vector<std::uint64_t> lit = LitCells(pattern);
            for (int width = 0; width <= MaxRowWidth; ++width) {
                const std::vector<std::uint32_t> row = WrittenMaskedRow(Portable(), lit, groups, cellWidth, width);
                for (int x = 0; x < width + Guard; ++x)
                    ASSERT_EQ(row[x], x < width ? ExpectedMaskedPixel(lit, groups, cellWidth, x) : GuardPixel)
                        << Where(Portable(), cellWidth, width) << ", lit " << pattern << ", x " << x;
            }
        }
    }
}

TEST(RowWriters, EverySetWritesThePortableMaskedRows)
{
    for (const TRowWriters& set : RowWriterSets())
        for (int cellWidth = 1; cellWidth <= MaxCellWidth; ++cellWidth) {
            const std::vector<std::uint32_t> groups = DistinctGroups(cellWidth);
            for (unsigned pattern = 0; pattern < 1u << BandCells; ++pattern) {
                const std::vector<std::uint64_t> lit = LitCells(pattern);
                for (int width = 0; width <= MaxRowWidth; ++width)
                    ASSERT_EQ(WrittenMaskedRow(set, lit, groups, cellWidth, width),
                              WrittenMaskedRow(Portable(), lit, groups, cellWidth, width))
                        << Where(set, cellWidth, width) << ", lit " << pattern;
            }
        }
}

TEST(RowWriters, DisabledSetsAreSkippedAndAllLeavesThePortableOne)
{
    // The tests below compare addresses, so this object has to refer to the same sets that
    // ChooseRowWriters picks from.
    const auto sets = RowWriterSets();
    EXPECT_EQ(Portable().Name, "portable");
    // With nothing disabled the last set wins: the list runs from the portable set up to the
    // preferred one.
    EXPECT_EQ(&ChooseRowWriters(""), &sets.back());
    EXPECT_EQ(&ChooseRowWriters("all"), &Portable());
    EXPECT_EQ(&ChooseRowWriters("clones, all"), &Portable());
    // The portable set cannot be disabled, so there is always one to fall back on.
    EXPECT_EQ(&ChooseRowWriters("portable"), &sets.back());
    // Names are whole words.
    EXPECT_EQ(&ChooseRowWriters("al allx"), &sets.back());
    // Disabling a set also rules out those after it: with three sets, naming the one at index 1
    // gives index 0, though index 2 was not named. The loop starts at 1 because the portable set
    // has none before it.
    for (std::size_t k = 1; k < sets.size(); ++k) {
        const std::string name(sets[k].Name);
        // Spaces and commas both separate names, and empty pieces between them are ignored.
        for (const std::string& disabled : {name, " ," + name + ", ", "sse2 " + name})
            EXPECT_EQ(&ChooseRowWriters(disabled), &sets[k - 1]) << "QV_DISABLE=" << disabled;
    }
}

}  // namespace
