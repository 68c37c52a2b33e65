/*
 * Supplies the package module's resources, built from its unit table, together with its package
 * entries and the entries of its own unit.
 */
#include <quorventa/Vcl35.hpp>

#include <quorventa/ResourceBuilders.hpp>
#include <quorventa/UnitCounter.hpp>

namespace {

QV_CONSTEXPR_CONTAINERS std::vector<std::uint8_t> BuildResources()
{
    return Packages::BuildRuntimePackageResources({}, Vcl35::Units, "Visual class library");
}

}  // namespace

QV_MODULE_RESOURCES(BuildResources)
QV_PACKAGE_ENTRIES(Vcl35::Units)

namespace Vcl35 {

QV_COUNTING_UNIT_ENTRIES()

}  // namespace Vcl35
