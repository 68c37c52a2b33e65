#pragma once
// The platform's units initialized through the runtime packages' own unit table, on the calling
// thread, which becomes the UI thread, for the object's lifetime.
#include <quorventa/Inet35.hpp>
#include <quorventa/Packages.hpp>

namespace QvTest {

class TPlatformUnits : public Packages::TInitializedUnits {
public:
    TPlatformUnits() : TInitializedUnits(Inet35::Units) {}
};

}  // namespace QvTest
