// qvpkg: what a package module holds, read from its file; only `units` loads the module, since a
// unit table is code.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include <quorventa/Elffile.hpp>
#include <quorventa/Packages.hpp>
#include <quorventa/Resources.hpp>

#include "CommandRun.hpp"
#include "PackagePath.hpp"

namespace {

Resources::TResourceDirectory ReadResources(const std::string& file)
{
    std::optional<Resources::TResourceDirectory> directory = Resources::ReadModuleResources(file);
    if (!directory)
        throw Sysutils::EReadError(Sysutils::Quoted(file) + " has no " + Resources::ModuleResourcesPlace(file));
    return std::move(*directory);
}

// Ends each item with a newline, the last one too, so an empty list gives empty output rather than
// a blank line.
std::string Lines(const std::vector<std::string>& items)
{
    std::string text;
    for (const std::string& item : items) text += item + '\n';
    return text;
}

// Pads with zeros to at least the given number of digits, and a longer value keeps all of its own:
// Hex(0x409, 4) gives 0x0409. The buffer holds the prefix, 13 digits and the terminator; snprintf
// would cut off a wider request.
std::string Hex(unsigned value, int digits)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

// Each command gives its whole output, which is printed only once it is complete: an error
// halfway prints nothing but itself.
std::string ListResources(const std::string& file)
{
    const Resources::TResourceDirectory directory = ReadResources(file);
    std::ostringstream out;
    for (const Resources::TResource& resource : directory.Items())
        out << Resources::TypeText(resource.Type) << ' ' << Resources::NameText(resource.Name) << ' '
            << Hex(resource.Language, 4) << ' ' << resource.Data.size() << '\n';
    return out.str();
}

// Gives the resource's bytes exactly as stored, with no newline added. Without a language, Find
// gets nullopt and picks the entry itself.
std::string WriteResource(const std::string& file, const std::string& type, const std::string& name,
                          std::optional<unsigned> language)
{
    // Must come before the cast to 16 bits below, which would wrap silently: 65536 would become
    // language 0 and could match the wrong resource.
    if (language && *language > 0xFFFF)
        throw Sysutils::EConvertError("Language " + std::to_string(*language) + " is not a 16-bit id");
    // Kept in a local because the result of Find is a pointer, still read when the bytes are
    // copied into the returned string.
    const Resources::TResourceDirectory directory = ReadResources(file);
    const Resources::TResource* resource =
        directory.Find(Resources::TypeFromText(type), Resources::NameFromText(name),
                       language ? std::optional<std::uint16_t>(static_cast<std::uint16_t>(*language)) : std::nullopt);
    if (!resource) throw Sysutils::EReadError(Sysutils::Quoted(file) + " has no resource " + type + " " + name);
    // Built from a range, not a C string, so zero bytes inside the data survive.
    return std::string(resource->Data.begin(), resource->Data.end());
}

std::string ListExports(const std::string& file)
{
    std::vector<std::string> names;
    for (const std::string& name : Packages::ReadPackageFile(file).Exports) names.push_back(Elffile::Demangle(name));
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return Lines(names);
}

// Keeps the order of the table, which is the point of the listing, so the names are not sorted.
// They are copied into strings while the module is loaded, since the table is reached through the
// module.
std::string ListUnits(const std::string& file)
{
    const Packages::HMODULE module = Packages::LoadPackage(file);
    std::vector<std::string> names;
    try {
        const Packages::TUnitTable& table = Packages::GetPackageUnits(module);
        for (int i = 0; i < table.Count; ++i) names.emplace_back(table.Units[i].Name);
    } catch (...) {
        // The handle has no owner that releases it, so this path unloads the module too before
        // passing the error on.
        Packages::UnloadPackage(module);
        throw;
    }
    Packages::UnloadPackage(module);
    return Lines(names);
}

std::string Joined(const std::vector<std::string>& items)
{
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
    return text;
}

std::string VersionLine(const Packages::TPackageFile& package)
{
    const Resources::TResource* resource = package.Directory.Find(Resources::RT_VERSION, 1u);
    if (!resource) return "none";
    return Resources::VersionText(
        Resources::ParseVersionInfo(resource->Data, "version of " + Sysutils::Quoted(package.Path)).FileVersion);
}

// Reads the package from its file without loading it. Flags are shown only when they are not zero:
// a unit A with flags 16 is listed as "A (flags 0x10)".
std::string ShowInfo(const std::string& file)
{
    const Packages::TPackageFile package = Packages::ReadPackageFile(file);
    std::vector<std::string> units;
    for (const Packages::TContainedUnit& unit : package.Info.Contains)
        units.push_back(unit.Flags ? unit.Name + " (flags " + Hex(unit.Flags, 2) + ")" : unit.Name);
    return "Description: " + package.Description + "\nVersion: " + VersionLine(package) +
           "\nRequires: " + Joined(package.Info.Requires) + "\nContains: " + Joined(units) + "\n";
}

// CLI11 would only say that a command is missing when the first word is not one.
void CheckCommand(CLI::App& app, int argc, char** argv)
{
    // No word at all, or an option such as --help in first place, is left to the parser. The count
    // is tested first, so argv[1] is read only when it exists.
    if (argc < 2 || argv[1][0] == '-') return;
    std::string names;
    // The empty filter asks for every defined subcommand; the overload without an argument would
    // give only those already parsed, and none are at this point.
    for (const CLI::App* sub : app.get_subcommands({})) {
        if (sub->get_name() == argv[1]) return;
        names += (names.empty() ? "" : ", ") + sub->get_name();
    }
    throw CLI::ParseError("Unknown command " + Sysutils::Quoted(argv[1]) + "; the commands are " + names,
                          QuorventaTool::ExitBadInput);
}

}  // namespace

int main(int argc, char** argv)
{
    CLI::App app{"Shows what a Quorventa package module holds.", "qvpkg"};
    app.require_subcommand(1);
    app.preparse_callback([&](std::size_t) { CheckCommand(app, argc, argv); });
    // A file name may start with '/' on every target.
    app.allow_windows_style_options(false);
    std::string file;
    std::string type;
    std::string name;
    std::optional<unsigned> language;
    const auto command = [&](const char* commandName, const char* description) {
        CLI::App* sub = app.add_subcommand(commandName, description);
        sub->add_option("FILE", file, "The package module")->required();
        return sub;
    };
    CLI::App* resources = command("resources", "One line per resource: type, name, language, size");
    CLI::App* resource = command("resource", "The raw bytes of one resource on standard output");
    resource->add_option("TYPE", type, "RCDATA, ICON, GROUP_ICON, VERSION, a number or a name")->required();
    resource->add_option("NAME", name, "A number or a name")->required();
    resource->add_option("-l,--language", language, "The language id, when the resource has several");
    CLI::App* exports = command("exports", "The exported names, demangled and sorted");
    CLI::App* units = command("units", "The unit table in initialization order (loads the module)");
    CLI::App* info = command("info", "Description, version, required packages and contained units");
    return QuorventaTool::RunCommand(app, argc, argv, [&] {
        // FILE is a file: the loader would look a bare name up as a package name instead.
        file = std::filesystem::absolute(file).string();
        std::string output;
        if (resources->parsed()) output = ListResources(file);
        if (resource->parsed()) output = WriteResource(file, type, name, language);
        if (exports->parsed()) output = ListExports(file);
        if (units->parsed()) {
            QuorventaTool::ReportSkippedPackagePathEntries(app.get_name());
            output = ListUnits(file);
        }
        if (info->parsed()) output = ShowInfo(file);
        std::cout << output;
        return QuorventaTool::ExitSuccess;
    });
}
