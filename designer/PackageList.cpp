/*
 * Keeps the palette, the mapped modules and the list of packages in step. Load resolves the name
 * to a path, reads the file, maps the module and runs its units' registration functions inside a
 * palette scope, which ties the classes to the package. Release undoes this, and serves a failed
 * Load, Unload and the destructor alike.
 */
#include <quorventa/designer/PackageList.hpp>

#include <algorithm>
#include <filesystem>

namespace Designer {

namespace {

using Sysutils::EPackageError;
using Sysutils::Quoted;

// Only the module's own exports count: a lookup through its handle may also find a symbol of a
// package it requires.
bool Exports(const Packages::TPackageFile& file, const std::string& name)
{
    return std::find(file.Exports.begin(), file.Exports.end(), name) != file.Exports.end();
}

void CallRegister(const TDesignPackage& package, const std::string& unitName)
{
    const std::string symbol = RegisterSymbol(unitName);
    auto* const registerUnit = reinterpret_cast<void (*)()>(Packages::GetPackageExport(package.Handle, symbol));
    if (!registerUnit)
        throw EPackageError("Package " + Quoted(package.Path) + " lists " + unitName +
                            "::Register() but the mapped module does not resolve it");
    try {
        registerUnit();
    } catch (const std::exception& error) {
        // Adds the unit and package to the message; what is not a std::exception passes through to
        // Load, which cleans up in either case.
        throw EPackageError("Registration of unit " + unitName + " of package " + Quoted(package.Path) +
                            " failed: " + error.what());
    }
}

}  // namespace

std::string RegisterSymbol(const std::string& unitName)
{
    // Itanium C++ mangling: each name follows its length, E closes the nested name and v stands
    // for no parameters. It fits only a Register directly in a namespace named like the unit.
    return "_ZN" + std::to_string(unitName.size()) + unitName + "8RegisterEv";
}

TPackageList::TPackageList(TPalette& palette) : palette_(palette) {}

TPackageList::~TPackageList()
{
    for (; !items_.empty(); items_.pop_back()) Release(items_.back());
}

const TDesignPackage& TPackageList::Load(const std::string& nameOrPath)
{
    const std::string path = Packages::FindPackage(nameOrPath);
    const auto known =
        std::find_if(items_.begin(), items_.end(), [&](const TDesignPackage& package) { return package.Path == path; });
    if (known != items_.end()) return *known;
    // Reading comes before mapping, so a file refused here leaves nothing to undo.
    const Packages::TPackageFile file = Packages::ReadPackageFile(path);
    TDesignPackage package{
        std::filesystem::path(path).filename().string(), path, file.Description, Packages::LoadPackage(path), {}};
    try {
        Register(package, file);
    } catch (...) {
        // Also takes back the classes of units that registered before the failing one.
        Release(package);
        throw;
    }
    items_.push_back(std::move(package));
    // The reference points into the vector, so a later Load or Unload can invalidate it.
    return items_.back();
}

void TPackageList::Register(TDesignPackage& package, const Packages::TPackageFile& file)
{
    const TPalette::TPackageScope scope(palette_, package.Name, file.Directory);
    for (const Packages::TContainedUnit& unit : file.Info.Contains) {
        // A unit without an exported Register is no error; it is left out of RegisteredUnits.
        if (!Exports(file, RegisterSymbol(unit.Name))) continue;
        CallRegister(package, unit.Name);
        package.RegisteredUnits.push_back(unit.Name);
    }
}

void TPackageList::Unload(const std::string& nameOrPath)
{
    const std::string path = Packages::FindPackage(nameOrPath);
    const auto found =
        std::find_if(items_.begin(), items_.end(), [&](const TDesignPackage& package) { return package.Path == path; });
    if (found == items_.end()) throw EPackageError("Package " + Quoted(path) + " is not loaded in the designer");
    Release(*found);
    items_.erase(found);
}

void TPackageList::Release(const TDesignPackage& package)
{
    // The palette goes first: its entries and the class registry refer to classes of the module,
    // which must still be mapped while they are removed.
    palette_.RemovePackage(package.Name);
    Packages::UnloadPackage(package.Handle);
}

}  // namespace Designer
