/*
 * Builds the package module's resources and passes one constant unit table to PackageLoad on
 * Initialize and to PackageUnload on Finalize, so both calls work on the same units.
 */
#include "Inet35.hpp"

#include <UnitCounter.hpp>

namespace {

constexpr Packages::TUnitTable unitTable{static_cast<std::int32_t>(Inet35::Units.size()), Inet35::Units.data()};

constexpr std::vector<std::uint8_t> BuildResources()
{
    Packages::TPackageDefinition info{Packages::pfPackageModule | Packages::pfNeverBuild, {"VCL35"}, {}};
    // Lists only the units the package holds itself; those of VCL35 are covered by naming that
    // package in the definition above.
    for (const Packages::TUnitEntry& unit : Inet35::OwnUnits) info.Contains.push_back({0, unit.Name});
    return Resources::BuildDirectory({
        {Resources::RT_RCDATA, "PACKAGEINFO", Resources::LANG_NEUTRAL, Packages::BuildPackageInfo(info)},
        {Resources::RT_RCDATA, "DESCRIPTION", Resources::LANG_NEUTRAL, Resources::Utf16Text("Synchronisation objects")},
    });
}

}  // namespace

QV_MODULE_RESOURCES(BuildResources)

extern "C" {
PACKAGE void Initialize() { Packages::PackageLoad(&unitTable); }
PACKAGE void Finalize() { Packages::PackageUnload(&unitTable); }
int ModuleEntry(Packages::HMODULE, std::uint32_t, void*) { return 1; }
}

namespace Inet35 {

QV_COUNTING_UNIT_ENTRIES()

}  // namespace Inet35
