#include <quorventa/Quorventa.h>

#include <quorventa/UnitCounter.hpp>

static_assert(Quorventa::Units.size() == 21, "the package information promises 21 units");

// The package entries the loader calls after mapping the module and before unmapping it.
QV_PACKAGE_ENTRIES(Quorventa::Units)

namespace Quorventa {

QV_COUNTING_UNIT_ENTRIES()

}  // namespace Quorventa
