#pragma once
// The package unit of quorventa.bpl: the module's package entries, its entry routine and unit
// table; its resources are in resources/. A module built against the package puts Units at the
// head of its own unit table.
#include <array>

#include <quorventa/Inet35.hpp>
#include <quorventa/Packages.hpp>

#include <quorventa/ledScroller.h>

namespace Quorventa {

PACKAGE void Initialize();
PACKAGE void Finalize();

// The units the package holds itself: this one, then the control's.
inline constexpr std::array<Packages::TUnitEntry, 2> OwnUnits = {QV_UNIT_ENTRY(Quorventa), QV_UNIT_ENTRY(Ledscroller)};
// With the units of the packages it requires, in initialization order.
inline constexpr auto Units = Packages::JoinUnits(Inet35::Units, OwnUnits);

}  // namespace Quorventa
