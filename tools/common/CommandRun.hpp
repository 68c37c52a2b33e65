#pragma once
// How every tool ends. Status 0: the work is done. Status 2: bad input or usage, that is a command
// line that does not parse, or a file, name or value that it gives which is wrong. Status 1: a
// failure at run time with good input, such as a display that cannot be opened or output that
// cannot be written. Help goes to standard output with status 0; an error is one line
// "NAME: message" on standard error, its control characters escaped (Sysutils::PrintableText) so
// that an argument echoed there cannot reach the terminal raw.
#include <functional>
#include <string>

namespace CLI {
class App;
}

namespace QuorventaTool {

constexpr int ExitSuccess = 0;
constexpr int ExitFailure = 1;
constexpr int ExitBadInput = 2;

// Inside a catch block: the status that the error being handled ends the command with. A command
// line that does not parse and the platform's errors count as bad input, except those of the
// machine: EDisplayError, EWriteError (EFCreateError among them), EFontError, EOutOfResources and
// EThread. Any other exception is a failure at run time.
int StatusOfCurrentError();

// Inside a catch block: reports the error being handled as "TOOL: message", or as
// "TOOL: where: message" when where is given, and gives its status.
int ReportCurrentError(const std::string& tool, const std::string& where = {});

// One line "TOOL: note: text" on standard error, for what the command did otherwise than asked.
void ReportNote(const std::string& text);

// Standard output written out; EWriteError if it does not take all of it.
void FlushOutput();

// Gives app the tools' command line style, parses the arguments with it, named as the tool, then
// calls run for the command's status and writes standard output out. A usage error is reported as
// UsageErrorMessage words it; every other error ends the command as ReportCurrentError says.
int RunCommand(CLI::App& app, int argc, char** argv, const std::function<int()>& run);

}  // namespace QuorventaTool
