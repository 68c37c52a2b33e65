/*
 * Builds the package's resources from OwnUnits alone, with VCL35 named as required, while the
 * package entries take the joined Units, required ones first.
 */
#include <quorventa/Inet35.hpp>

#include <quorventa/ResourceBuilders.hpp>
#include <quorventa/UnitCounter.hpp>

namespace {

QV_CONSTEXPR_CONTAINERS std::vector<std::uint8_t> BuildResources()
{
    return Packages::BuildRuntimePackageResources({"VCL35"}, Inet35::OwnUnits, "Synchronisation objects");
}

}  // namespace

QV_MODULE_RESOURCES(BuildResources)
QV_PACKAGE_ENTRIES(Inet35::Units)

namespace Inet35 {

QV_COUNTING_UNIT_ENTRIES()

}  // namespace Inet35
