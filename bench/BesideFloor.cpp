/*
 * Moves an area row by row with memset or memcpy, then has the compiler assume that the target is
 * read, so that writes nothing else uses are not dropped as dead.
 */
#include "BesideFloor.hpp"

#include <cstring>

namespace QvBench {

void FillFloor(TRawRows& target, const TArea& area, int value)
{
    for (int y = area.Top; y < area.Top + area.Height; ++y)
        std::memset(target.Row(y) + area.Left, value, static_cast<std::size_t>(area.Width) * 4);
    benchmark::DoNotOptimize(target.Row(area.Top));
    benchmark::ClobberMemory();
}

void CopyFloor(TRawRows& target, TRawRows& source, const TArea& area)
{
    for (int y = 0; y < area.Height; ++y)
        std::memcpy(target.Row(y), source.Row(area.Top + y) + area.Left, static_cast<std::size_t>(area.Width) * 4);
    benchmark::DoNotOptimize(target.Row(0));
    benchmark::ClobberMemory();
}

}  // namespace QvBench
