/*
 * Gets its entry pair from the counting macro and adds nothing else.
 */
#include <quorventa/Imm.hpp>

#include <quorventa/UnitCounter.hpp>

namespace Imm {

QV_COUNTING_UNIT_ENTRIES()

}  // namespace Imm
