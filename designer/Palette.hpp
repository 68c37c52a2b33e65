#pragma once
// The component palette: pages of classes, filled by the registration functions of the packages
// the designer loads (Classes::RegisterComponents reaches it through the registration listener).
#include <string>
#include <string_view>
#include <vector>

#include <quorventa/Classes.hpp>
#include <quorventa/Resources.hpp>

namespace Designer {

struct PACKAGE TPaletteEntry {
    Classes::TComponentClass ComponentClass = nullptr;
    // The file name of the package whose registration put the class here; empty for a
    // registration made outside a package's (an application's own classes).
    std::string Package;
    // False when the package carries no BITMAP resource named after the class: the palette then
    // shows the designer's default picture for it.
    bool HasOwnPicture = false;
};

struct PACKAGE TPalettePage {
    std::string Name;
    std::vector<TPaletteEntry> Entries;
};

class PACKAGE TPalette {
public:
    // Listens to registrations for its whole life; only one palette may listen at a time, a
    // second raises EInvalidOperation.
    TPalette();
    ~TPalette();
    TPalette(const TPalette&) = delete;
    TPalette& operator=(const TPalette&) = delete;

    // In the order the pages and classes were registered.
    const std::vector<TPalettePage>& Pages() const { return pages_; }
    // Null when no page holds a class of that name.
    Classes::TComponentClass FindClass(std::string_view className) const;

    // While it lives, registrations are recorded as the package's, and its resources tell
    // which classes bring a picture of their own.
    class PACKAGE TPackageScope {
    public:
        TPackageScope(TPalette& palette, std::string package, const Resources::TResourceDirectory& resources);
        ~TPackageScope();
        TPackageScope(const TPackageScope&) = delete;
        TPackageScope& operator=(const TPackageScope&) = delete;

    private:
        TPalette& palette_;
    };

    // The package's classes leave the palette and the class registry, before its module goes.
    void RemovePackage(const std::string& package);

private:
    void Add(const std::string& page, Classes::TComponentClass componentClass);

    std::vector<TPalettePage> pages_;
    std::string scopePackage_;
    const Resources::TResourceDirectory* scopeResources_ = nullptr;
};

}  // namespace Designer
