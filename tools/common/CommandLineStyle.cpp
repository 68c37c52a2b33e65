/*
 * Gives a CLI11 command line its help layout, standard flags and error wording.
 * ApplyCommandLineStyle adds the version flag to the top command, then has Style walk the command
 * tree and hand every command the same TGnuHelp formatter. CLI11 calls the formatter's overrides
 * when help is printed, and entries and free text alike end in Wrapped. UsageErrorMessage works
 * after a failed parse, reading from app what was left over and which subcommand was reached.
 */
#include "CommandLineStyle.hpp"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <memory>
#include <sstream>
#include <vector>

#include <quorventa/Sysutils.hpp>

namespace QuorventaTool {

namespace {

constexpr std::size_t HelpWidth = 80;
constexpr std::size_t NameColumn = 30;

// "-s, --size PT" on the left, the help and its default on the right, as GNU tools lay it out.
class TGnuHelp final : public CLI::Formatter {
public:
    TGnuHelp()
    {
        column_width(NameColumn);
        label("Positionals", "Arguments");
        label("SUBCOMMAND", "COMMAND");
        label("[SUBCOMMAND]", "COMMAND");
    }

    std::string make_option_name(const CLI::Option* option, bool positional) const override
    {
        if (positional) return option->get_name(true, false);
        std::string names = option->get_name(false, true);
        // CLI11 joins the names with bare commas. The search resumes past the inserted space, so
        // "-s,--size" becomes "-s, --size" and no comma is met twice.
        for (std::size_t comma = names.find(','); comma != std::string::npos; comma = names.find(',', comma + 2))
            names.insert(comma + 1, " ");
        return names;
    }

    std::string make_option_opts(const CLI::Option* option) const override
    {
        // Flags take no value, so they show no placeholder.
        if (option->get_type_size() == 0 || option->get_type_name().empty()) return {};
        return " " + option->get_type_name();
    }

    std::string make_option_desc(const CLI::Option* option) const override
    {
        const std::string& fallback = option->get_default_str();
        return option->get_description() + (fallback.empty() ? "" : " (default: " + fallback + ")");
    }

    std::string make_option(const CLI::Option* option, bool positional) const override
    {
        return Entry("  " + make_option_name(option, positional) + (positional ? "" : make_option_opts(option)),
                     make_option_desc(option));
    }

    std::string make_subcommand(const CLI::App* command) const override
    {
        return Entry("  " + command->get_display_name(true), command->get_description());
    }

    std::string make_description(const CLI::App* app) const override
    {
        return app->get_description().empty() ? std::string() : Wrapped(app->get_description(), "", 0) + "\n";
    }

    std::string make_footer(const CLI::App* app) const override
    {
        return app->get_footer().empty() ? std::string() : "\n" + Wrapped(app->get_footer(), "", 0);
    }

private:
    // The name, then the text from the name column on; a name too long for its column has the
    // text on the lines below it.
    static std::string Entry(const std::string& name, const std::string& text)
    {
        // At least two spaces must part the name from the text: a 28-character name still shares
        // the line, a 29-character one stands alone.
        if (name.size() + 2 > NameColumn) return name + "\n" + Wrapped(text, std::string(NameColumn, ' '), NameColumn);
        return Wrapped(text, name + std::string(NameColumn - name.size(), ' '), NameColumn);
    }

    // The text's words after start, wrapped to the help's width; later lines indented by indent.
    static std::string Wrapped(const std::string& text, const std::string& start, std::size_t indent)
    {
        std::string out = start;
        std::size_t column = start.size();
        bool lineStart = true;
        std::istringstream words(text);
        for (std::string word; words >> word;) {
            // The 1 is the space before the word, so a line may end exactly at column 80. A word
            // too long for a whole line is not split and runs over.
            if (!lineStart && column + 1 + word.size() > HelpWidth) {
                out += '\n' + std::string(indent, ' ');
                column = indent;
                lineStart = true;
            }
            if (!lineStart) {
                out += ' ';
                ++column;
            }
            out += word;
            column += word.size();
            lineStart = false;
        }
        return out + '\n';
    }
};

std::string HelpCommand(const CLI::App& app)
{
    std::string path = app.get_name();
    for (const CLI::App* command = &app;;) {
        // Without a filter, CLI11 returns the subcommands that were parsed, so the path follows
        // what the user typed, such as "NAME render --help".
        const std::vector<CLI::App*> parsed = command->get_subcommands();
        if (parsed.empty()) break;
        command = parsed.front();
        path += " " + command->get_name();
    }
    return path + " --help";
}

// A lone "-" is a value, by custom standard input, and not an option.
bool LooksLikeOption(const std::string& argument) { return argument.size() > 1 && argument[0] == '-'; }

void Style(CLI::App& app, const std::shared_ptr<TGnuHelp>& help)
{
    app.formatter(help);
    app.set_help_flag("-h,--help", "Print this help and exit");
    // CLI11 refuses a repeated single-value option by default; TakeLast makes the later value win.
    // Options that accept several values keep their own policy.
    for (CLI::Option* option : app.get_options())
        if (option->get_expected_max() == 1) option->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    // The always-true filter yields the declared subcommands; a call without one would yield only
    // parsed ones, and nothing is parsed yet.
    for (CLI::App* command : app.get_subcommands([](CLI::App*) { return true; })) {
        command->group("Commands");
        Style(*command, help);
    }
}

}  // namespace

void ApplyCommandLineStyle(CLI::App& app)
{
    app.set_version_flag("-V,--version", app.get_name() + " " + QV_VERSION, "Print the name and version and exit");
    Style(app, std::make_shared<TGnuHelp>());
}

// An unknown option is named first, whatever else the arguments lack: CLI11 checks what is required
// before what is left over.
std::string UsageErrorMessage(const CLI::App& app, const CLI::ParseError& error)
{
    // Asked recursively, because a subcommand keeps its own leftovers.
    const std::vector<std::string> extras = app.remaining(true);
    const auto option = std::find_if(extras.begin(), extras.end(), LooksLikeOption);
    // CLI11's own wording stands unless the leftovers explain the failure better.
    std::string message = error.what();
    if (option != extras.end())
        message = "unknown option " + Sysutils::Quoted(*option);
    else if (dynamic_cast<const CLI::ExtrasError*>(&error) && !extras.empty())
        message = "unexpected argument " + Sysutils::Quoted(extras.front());
    return message + "; try '" + HelpCommand(app) + "'";
}

}  // namespace QuorventaTool
