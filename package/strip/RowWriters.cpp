#include "RowWritersInternal.hpp"

#include <algorithm>

#include "vcl35/Sysutils/VectorSetsInternal.hpp"

namespace Ledscroller::Strip {

using Sysutils::Detail::ListsName;

// No vector set pays. Measured on an AVX-512 machine in `make bench`, the compiler's AVX-512
// build of these writers over the portable set, once that copies runs without string
// instructions and repeats them with the C library's memcpy: 1.2-1.45x on a whole rebuild with
// 4x4 LEDs, under 1.3x in two of the four cases, and 1.1-1.25x with 1x1 LEDs; a set stays only
// where it gains 1.3x or more. An AVX2 set and a hand-written AVX-512 blend of masked rows had
// been dropped before.
std::span<const TRowWriters> RowWriterSets() { return {&PortableRowWriters(), 1}; }

const TRowWriters& ChooseRowWriters(std::string_view disabled)
{
    const std::span<const TRowWriters> sets = RowWriterSets();
    if (ListsName(disabled, "all")) return sets.front();
    const auto on = std::find_if(sets.rbegin(), sets.rend() - 1,
                                 [&](const TRowWriters& set) { return !ListsName(disabled, set.Name); });
    return *on;
}

const TRowWriters& RowWriters()
{
    static const TRowWriters& chosen = ChooseRowWriters(Sysutils::Detail::DisabledFastPaths());
    return chosen;
}

}  // namespace Ledscroller::Strip
