#pragma once
// What tests of module files say differently on each target.
#include <cstddef>
#include <vector>

namespace QvTest {

// What the reader says of a file that is not a module of the target.
extern const char* const NotAModule;
// Whether a module whose entry routine refused to attach still hears of its detach: on Win32 the
// system tells it, on Linux the loader does not.
extern const bool DetachAfterRefusal;

// The order in which the directory lists quorventa.bpl's resources, as places in the package's
// table (PACKAGEINFO, DESCRIPTION, PACKAGEOPTIONS, VERSION, ICON, GROUP_ICON): the table's own in
// the ELF build's section; the system's in the PE build's .rsrc (named types and names first,
// then ids, each ascending).
extern const std::vector<std::size_t> QuorventaResourceOrder;

// Lines about quorventa.bpl's resources, given in the table's order, in the directory's.
template <class T>
std::vector<T> InDirectoryOrder(const std::vector<T>& tableOrder)
{
    std::vector<T> ordered;
    for (const std::size_t place : QuorventaResourceOrder) ordered.push_back(tableOrder.at(place));
    return ordered;
}

}  // namespace QvTest
