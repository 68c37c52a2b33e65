// The installed designer library from outside: it loads the package found through
// QV_PACKAGE_PATH and its palette shows the control.
#include <cstdio>

#include <quorventa/Inet35.hpp>
#include <quorventa/Packages.hpp>
#include <quorventa/designer/PackageList.hpp>
#include <quorventa/designer/Palette.hpp>

int main()
{
    const Packages::TInitializedUnits units(Inet35::Units);
    Designer::TPalette palette;
    Designer::TPackageList packages(palette);
    const Designer::TDesignPackage& package = packages.Load("quorventa");
    std::printf("%s: %s\n", package.Description.c_str(), package.Path.c_str());
    return palette.FindClass("TLedScroller") ? 0 : 1;
}
