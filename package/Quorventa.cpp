#include "Quorventa.h"

#include <UnitCounter.hpp>

namespace {

static_assert(Quorventa::Units.size() == 21, "the package information promises 21 units");
constexpr Packages::TUnitTable unitTable{static_cast<std::int32_t>(Quorventa::Units.size()), Quorventa::Units.data()};

}  // namespace

extern "C" {
// The package entries the loader calls after mapping the module and before unmapping it.
PACKAGE void Initialize() { Packages::PackageLoad(&unitTable); }
PACKAGE void Finalize() { Packages::PackageUnload(&unitTable); }
// The entry routine: the module needs no preparation of its own, so every reason succeeds.
int ModuleEntry(Packages::HMODULE, std::uint32_t, void*) { return 1; }
}

namespace Quorventa {

QV_COUNTING_UNIT_ENTRIES()

}  // namespace Quorventa
