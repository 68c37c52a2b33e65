// The reference set: the writers' bodies for the baseline the whole build is compiled for.
#include "RowWriterBodiesInternal.hpp"

namespace Ledscroller::Strip {

namespace {

void WriteRun(const std::uint32_t* run, int length, std::uint32_t* row, int width)
{
    Bodies::WriteRun(run, length, row, width);
}

void WriteMaskedRow(std::uint32_t* row, int width, const std::uint64_t* lit, const std::uint32_t* groups, int cellWidth)
{
    Bodies::WriteMaskedRow(row, width, lit, groups, cellWidth);
}

}  // namespace

const TRowWriters& PortableRowWriters()
{
    static constexpr TRowWriters portable{"portable", WriteRun, WriteMaskedRow};
    return portable;
}

}  // namespace Ledscroller::Strip
