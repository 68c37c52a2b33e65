#pragma once
// The packages the designer has loaded, each listed under the description its module carries.
// Loading a package also registers its components: the registration function of each unit the
// package contains, Unit::Register(), is called once, and what it registers lands on the palette.
#include <string>
#include <vector>

#include <quorventa/Packages.hpp>

#include <quorventa/designer/Palette.hpp>

namespace Designer {

struct PACKAGE TDesignPackage {
    std::string Name;         // the module's file name, "quorventa.bpl"
    std::string Path;         // canonical
    std::string Description;  // from its DESCRIPTION resource
    Packages::HMODULE Handle = nullptr;
    // The contained units whose registration function was called, in the contains list's order.
    std::vector<std::string> RegisteredUnits;
};

class PACKAGE TPackageList {
public:
    explicit TPackageList(TPalette& palette);
    // Unloads every package, the last loaded first.
    ~TPackageList();
    TPackageList(const TPackageList&) = delete;
    TPackageList& operator=(const TPackageList&) = delete;

    // A package already in the list is given back as it is, without registering again. Failures
    // raise EPackageError naming the package (the loader's, or a registration that failed);
    // after a failure the list, the palette and the loaded packages are as they were.
    const TDesignPackage& Load(const std::string& nameOrPath);
    // Its classes leave the palette, then the module is unloaded. No object of those classes
    // may be alive: close the forms that use them first. An unknown package raises EPackageError.
    void Unload(const std::string& nameOrPath);

    const std::vector<TDesignPackage>& Items() const { return items_; }

private:
    void Register(TDesignPackage& package, const Packages::TPackageFile& file);
    void Release(const TDesignPackage& package);

    TPalette& palette_;
    std::vector<TDesignPackage> items_;
};

// "_ZN11Ledscroller8RegisterEv": the symbol of `void Unit::Register()`.
PACKAGE std::string RegisterSymbol(const std::string& unitName);

}  // namespace Designer
