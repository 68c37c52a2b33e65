/*
 * Gives the package module its entry points and embedded resources, both derived from
 * Vcl35::Units. Initialize and Finalize pass the same unit table to the package functions.
 */
#include "Vcl35.hpp"

#include "UnitCounter.hpp"

namespace {

constexpr Packages::TUnitTable unitTable{static_cast<std::int32_t>(Vcl35::Units.size()), Vcl35::Units.data()};

constexpr std::vector<std::uint8_t> BuildResources()
{
    Packages::TPackageDefinition info{Packages::pfPackageModule | Packages::pfNeverBuild, {}, {}};
    // The names come from the array behind unitTable, so the PACKAGEINFO resource and the table
    // list the same units.
    for (const Packages::TUnitEntry& unit : Vcl35::Units) info.Contains.push_back({0, unit.Name});
    return Resources::BuildDirectory({
        {Resources::RT_RCDATA, "PACKAGEINFO", Resources::LANG_NEUTRAL, Packages::BuildPackageInfo(info)},
        {Resources::RT_RCDATA, "DESCRIPTION", Resources::LANG_NEUTRAL, Resources::Utf16Text("Visual class library")},
    });
}

}  // namespace

QV_MODULE_RESOURCES(BuildResources)

extern "C" {
PACKAGE void Initialize() { Packages::PackageLoad(&unitTable); }
PACKAGE void Finalize() { Packages::PackageUnload(&unitTable); }
// Returns 1 whatever its arguments and starts no unit.
int ModuleEntry(Packages::HMODULE, std::uint32_t, void*) { return 1; }
}

namespace Vcl35 {

QV_COUNTING_UNIT_ENTRIES()

}  // namespace Vcl35
