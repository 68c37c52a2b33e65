#pragma once
// --code-page NAME: the code page the process's strings are in, chosen while the command line is
// read, before the units start.
#include <string>

namespace CLI {
class App;
}  // namespace CLI

namespace QuorventaTool {

// Sets the process's code page to fallback now, and to the option's once app parses it; a name
// that is no supported code page is a usage error naming the option.
void AddCodePageOption(CLI::App& app, int fallback, const std::string& why);

}  // namespace QuorventaTool
