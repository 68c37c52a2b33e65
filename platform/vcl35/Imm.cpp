#include "Imm.hpp"

#include "UnitCounter.hpp"

namespace Imm {

QV_COUNTING_UNIT_ENTRIES()

}  // namespace Imm
