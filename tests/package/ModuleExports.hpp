#pragma once
// What the exports of quorventa.bpl hold besides the names both targets list.
#include <set>
#include <string>

namespace QvTest {

// Listed names of one target only: the ELF build exports the type information's name too.
extern const std::set<std::string> TargetListedExports;
// Names of the package beyond the list that the target cannot keep inside the module: the system
// of the PE build exports an exported class whole, its QV_INTERNAL members with it.
extern const std::set<std::string> AlsoExportedOnTarget;

}  // namespace QvTest
