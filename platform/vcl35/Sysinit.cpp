/*
 * Places the unit's entry macro inside the namespace Sysinit, and nothing else.
 */
#include "Sysinit.hpp"

#include "UnitCounter.hpp"

namespace Sysinit {

QV_COUNTING_UNIT_ENTRIES()

}  // namespace Sysinit
