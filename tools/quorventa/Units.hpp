#pragma once
// The units of the package and of the packages it requires, initialized in the package's own
// order on the calling thread, which becomes the UI thread, and finalized in reverse when the
// command ends.
#include <Packages.hpp>
#include <Quorventa.h>

namespace QuorventaTool {

class TUnits {
public:
    TUnits() { Packages::PackageLoad(&table_); }
    ~TUnits() { Packages::PackageUnload(&table_); }
    TUnits(const TUnits&) = delete;
    TUnits& operator=(const TUnits&) = delete;

private:
    static constexpr Packages::TUnitTable table_{static_cast<std::int32_t>(Quorventa::Units.size()),
                                                 Quorventa::Units.data()};
};

}  // namespace QuorventaTool
