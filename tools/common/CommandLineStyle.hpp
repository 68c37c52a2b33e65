#pragma once
// What the tools' command lines share with the GNU tools people know: -h and --help list every
// option with its default, wrapped to 80 columns; -V and --version print "NAME VERSION"; an option
// given twice takes its last value; and a usage error names what was wrong and where help is.
#include <string>

namespace CLI {
class App;
class ParseError;
}  // namespace CLI

namespace QuorventaTool {

// For app and its subcommands, once every option is declared.
void ApplyCommandLineStyle(CLI::App& app);

// The error's message for a user: an unknown option or argument named as such, then "try 'NAME
// [COMMAND] --help'" for the (sub)command the arguments reached.
std::string UsageErrorMessage(const CLI::App& app, const CLI::ParseError& error);

}  // namespace QuorventaTool
