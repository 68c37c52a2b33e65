// The writers' bodies built for wider vector instructions, each set registered where the
// processor has them. Measured on an AVX-512 machine in `make bench`, a whole rebuild with the
// AVX-512 set beside the portable one: 1.7-1.8x with 4x4 LEDs, 1.15-1.35x with 1x1 LEDs. An AVX2
// set, and a hand-written AVX-512 blend of masked rows (0.96-1.19x over this set), were dropped.
#include "RowWriterBodiesInternal.hpp"

namespace Ledscroller::Strip {

namespace {

#if defined(__GNUC__) && defined(__x86_64__)
#define QV_ROW_WRITERS_AVX512 1

[[gnu::target("avx512f")]] void WriteRunAvx512(const std::uint32_t* run, int length, std::uint32_t* row, int width)
{
    Bodies::WriteRun(run, length, row, width);
}

[[gnu::target("avx512f")]] void WriteMaskedRowAvx512(std::uint32_t* row, int width, const std::uint64_t* lit,
                                                     const std::uint32_t* groups, int cellWidth)
{
    Bodies::WriteMaskedRow(row, width, lit, groups, cellWidth);
}
#endif

}  // namespace

std::vector<TRowWriters> VectorRowWriters()
{
    std::vector<TRowWriters> sets;
#ifdef QV_ROW_WRITERS_AVX512
    if (__builtin_cpu_supports("avx512f")) sets.push_back({"avx512", WriteRunAvx512, WriteMaskedRowAvx512});
#endif
    return sets;
}

}  // namespace Ledscroller::Strip
