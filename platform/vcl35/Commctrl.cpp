/*
 * Consists solely of the macro that supplies this unit's counted entries.
 */
#include "Commctrl.hpp"

#include "UnitCounter.hpp"

namespace Commctrl {

QV_COUNTING_UNIT_ENTRIES()

}  // namespace Commctrl
