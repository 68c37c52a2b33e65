// The writers' bodies built for wider vector instructions, each set registered where the
// processor has them. On this machine's AVX-512 processor a whole rebuild in `make bench` took
// MEASURED; AVX2, and a hand-written AVX-512 blend of masked rows, gained too little to keep.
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
