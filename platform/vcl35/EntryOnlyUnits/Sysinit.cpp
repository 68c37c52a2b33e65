/*
 * Holds just the entry pair that the counting macro expands to.
 */
#include <quorventa/Sysinit.hpp>

#include <quorventa/UnitCounter.hpp>

namespace Sysinit {

QV_COUNTING_UNIT_ENTRIES()

}  // namespace Sysinit
