// qvdesign: the form designer without a screen. Runs designer commands, one a line, from a script
// file or standard input; blank lines and lines starting with '#' are skipped. The first command
// that fails prints its error with the script's line and ends the run. A script holds at most
// MaxScriptBytes; a script file is read as every file from outside (Sysutils::ReadRegularFile).
#include <CLI/CLI.hpp>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>

#include <quorventa/designer/FormDesigner.hpp>
#include <quorventa/Inet35.hpp>
#include <quorventa/designer/PackageList.hpp>
#include <quorventa/Packages.hpp>
#include <quorventa/System.hpp>
#include <quorventa/designer/Palette.hpp>

#include "CodePageOption.hpp"
#include "CommandRun.hpp"
#include "PackagePath.hpp"

namespace {

// Declared so that the form goes before the packages its components come from.
struct TSession {
    Designer::TPalette Palette;
    Designer::TPackageList Packages{Palette};
    Designer::TFormDesigner Designer{Palette};
};

// A command's words after its name; a property value is the rest of the line, spaces included.
class TArguments {
public:
    TArguments(std::string command, std::string rest) : command_(std::move(command)), rest_(std::move(rest)) {}

    void None() const { Words(0, 0); }
    std::string One() const { return Words(1, 1)[0]; }
    std::vector<std::string> OneOrTwo() const { return Words(1, 2); }
    std::pair<std::string, std::string> PathAndValue() const
    {
        std::istringstream in(rest_);
        std::string path;
        in >> path >> std::ws;
        std::string value;
        std::getline(in, value);
        if (path.empty() || value.empty()) Usage("NAME.PROP VALUE");
        return {path, value};
    }

private:
    std::vector<std::string> Words(std::size_t least, std::size_t most) const
    {
        std::istringstream in(rest_);
        std::vector<std::string> words;
        for (std::string word; in >> word;) words.push_back(word);
        if (words.size() < least || words.size() > most)
            Usage(std::to_string(least) + (least == most ? "" : " to " + std::to_string(most)) + " argument(s)");
        return words;
    }

    [[noreturn]] void Usage(const std::string& expected) const
    {
        throw Sysutils::EInvalidOperation("Command " + command_ + " takes " + expected);
    }

    std::string command_;
    std::string rest_;
};

using TCommand = std::function<void(TSession&, const TArguments&, std::ostream&)>;

const std::map<std::string, TCommand>& Commands()
{
    static const std::map<std::string, TCommand> commands{
        {"load-package", [](TSession& s, const TArguments& a, std::ostream&) { s.Packages.Load(a.One()); }},
        {"packages",
         [](TSession& s, const TArguments& a, std::ostream& out) {
             a.None();
             for (const Designer::TDesignPackage& package : s.Packages.Items())
                 out << package.Name << ": " << package.Description << '\n';
         }},
        {"palette",
         [](TSession& s, const TArguments& a, std::ostream& out) {
             a.None();
             for (const Designer::TPalettePage& page : s.Palette.Pages())
                 for (const Designer::TPaletteEntry& entry : page.Entries)
                     out << page.Name << ": " << entry.ComponentClass->ClassName
                         << (entry.HasOwnPicture ? "" : " (default picture)") << '\n';
         }},
        {"new-form",
         [](TSession& s, const TArguments& a, std::ostream&) {
             a.None();
             s.Designer.NewForm();
         }},
        {"add",
         [](TSession& s, const TArguments& a, std::ostream& out) {
             const std::vector<std::string> words = a.OneOrTwo();
             out << s.Designer.Add(words[0], words.size() > 1 ? words[1] : std::string())->GetName().str() << '\n';
         }},
        {"set",
         [](TSession& s, const TArguments& a, std::ostream&) {
             // Scripts are UTF-8; the form holds the code page's bytes.
             const auto [path, value] = a.PathAndValue();
             s.Designer.SetProperty(path, System::Utf8ToAnsi(value).str());
         }},
        {"get",
         [](TSession& s, const TArguments& a, std::ostream& out) { out << s.Designer.GetProperty(a.One()) << '\n'; }},
        {"save", [](TSession& s, const TArguments& a, std::ostream&) { s.Designer.Save(a.One()); }},
        {"open", [](TSession& s, const TArguments& a, std::ostream&) { s.Designer.Open(a.One()); }},
        {"snapshot", [](TSession& s, const TArguments& a, std::ostream&) { s.Designer.SaveSnapshot(a.One()); }},
    };
    return commands;
}

void RunLine(TSession& session, const std::string& line)
{
    std::istringstream in(line);
    std::string name;
    in >> name >> std::ws;
    std::string rest;
    std::getline(in, rest);
    const auto command = Commands().find(name);
    if (command == Commands().end()) {
        std::string known;
        for (const auto& [each, run] : Commands()) known += (known.empty() ? "" : ", ") + each;
        throw Sysutils::EInvalidOperation("Unknown command " + name + "; the commands are " + known);
    }
    command->second(session, TArguments(name, rest), std::cout);
    QuorventaTool::FlushOutput();
}

bool IsSkipped(const std::string& line)
{
    const std::size_t first = line.find_first_not_of(" \t\r");
    return first == std::string::npos || line[first] == '#';
}

// Scripts name their pictures and forms by file, so they stay small; this bounds what is read.
constexpr std::size_t MaxScriptBytes = std::size_t{16} << 20;

// The lines of a script, at most MaxScriptBytes of them in all: from standard input as they come,
// so that commands run as they are typed.
class TScriptLines {
public:
    TScriptLines(std::istream& in, std::string source) : in_(in), source_(std::move(source)) {}

    const std::string& Source() const { return source_; }

    bool Next(std::string& line)
    {
        line.clear();
        std::streambuf& buffer = *in_.rdbuf();
        for (int c = buffer.sbumpc(); c != std::char_traits<char>::eof(); c = buffer.sbumpc()) {
            if (++read_ > MaxScriptBytes)
                throw Sysutils::EReadError(source_ + " holds more than " + std::to_string(MaxScriptBytes) +
                                           " bytes, the most a script may hold");
            if (c == '\n') return true;
            line += static_cast<char>(c);
        }
        return !line.empty();
    }

private:
    std::istream& in_;
    std::string source_;
    std::size_t read_ = 0;
};

int RunScript(TScriptLines&& script)
{
    TSession session;
    std::string line;
    for (int number = 1; script.Next(line); ++number) {
        if (IsSkipped(line)) continue;
        try {
            RunLine(session, line);
        } catch (...) {
            return QuorventaTool::ReportCurrentError("qvdesign", script.Source() + ":" + std::to_string(number));
        }
    }
    return QuorventaTool::ExitSuccess;
}

// The modules the tool was built or installed with.
void AddOwnPackageFolder()
{
    std::error_code error;
    const std::string folder = Packages::ProgramPackageFolder();
    if (!folder.empty() && std::filesystem::is_directory(folder, error)) Packages::AddPackageFolder(folder);
}

}  // namespace

int main(int argc, char** argv)
{
    CLI::App app{"Runs form designer commands from a script or standard input, one a line.", "qvdesign"};
    std::string scriptName = "-";
    std::vector<std::string> folders;
    // A file name may start with '/' on every target.
    app.allow_windows_style_options(false);
    app.add_option("SCRIPT", scriptName, "The script file; - or none for standard input");
    // Forms are stored files whose strings are bytes of the code page they were written in.
    QuorventaTool::AddCodePageOption(app, 1252, "; the forms written hold their bytes");
    // One folder each time it is given, so that a SCRIPT after it stays the script.
    app.add_option("-p,--package-folder", folders, "A folder to look for packages in (absolute); may be repeated")
        ->type_name("FOLDER")
        ->allow_extra_args(false);
    app.footer(
        "Commands: load-package NAME, packages, palette, new-form, add CLASS [NAME], set NAME.PROP VALUE,\n"
        "get NAME.PROP, save FILE, open FILE, snapshot FILE.png or FILE.bmp");
    return QuorventaTool::RunCommand(app, argc, argv, [&] {
        // The platform's units through the runtime packages' own table; this thread becomes the UI thread.
        const Packages::TInitializedUnits units(Inet35::Units);
        QuorventaTool::ReportSkippedPackagePathEntries(app.get_name());
        AddOwnPackageFolder();
        for (const std::string& folder : folders) Packages::AddPackageFolder(folder);
        if (scriptName == "-") return RunScript(TScriptLines(std::cin, "<stdin>"));
        std::istringstream script(Sysutils::ReadRegularFile(scriptName, MaxScriptBytes, "script"));
        return RunScript(TScriptLines(script, scriptName));
    });
}
