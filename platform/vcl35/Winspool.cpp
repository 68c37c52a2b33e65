/*
 * Expands one macro in its namespace and adds no other code.
 */
#include "Winspool.hpp"

#include "UnitCounter.hpp"

namespace Winspool {

QV_COUNTING_UNIT_ENTRIES()

}  // namespace Winspool
