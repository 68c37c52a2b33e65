/*
 * Gives the unit its entry pair through the shared counting macro.
 */
#include <quorventa/Commctrl.hpp>

#include <quorventa/UnitCounter.hpp>

namespace Commctrl {

QV_COUNTING_UNIT_ENTRIES()

}  // namespace Commctrl
