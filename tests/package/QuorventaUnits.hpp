#pragma once
// The units of quorventa.bpl's table, in the order they are started.
#include <string>
#include <vector>

namespace QvTest {

inline const std::vector<std::string> QuorventaUnitNames = {
    "Sysinit",   "Sysutils", "System", "Messages", "Typinfo",  "Classes",   "Graphics",
    "Windows",   "Commctrl", "Imm",    "Winspool", "Controls", "Forms",     "Elffile",
    "Resources", "Packages", "Vcl35",  "Syncobjs", "Inet35",   "Quorventa", "Ledscroller"};

}  // namespace QvTest
