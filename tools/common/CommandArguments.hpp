#pragma once
// The command's arguments as UTF-8, whatever code page the system hands them over in.
#include <string>
#include <vector>

namespace QuorventaTool {

// The arguments after the program's name, in order.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

}  // namespace QuorventaTool
