/*
 * Takes its entry pair from the counting macro, with no other code.
 */
#include <quorventa/Winspool.hpp>

#include <quorventa/UnitCounter.hpp>

namespace Winspool {

QV_COUNTING_UNIT_ENTRIES()

}  // namespace Winspool
