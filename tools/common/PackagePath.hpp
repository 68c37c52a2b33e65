#pragma once
// What a tool that finds packages by name says of QV_PACKAGE_PATH before it starts.
#include <string>

namespace QuorventaTool {

// One line "TOOL: QV_PACKAGE_PATH: 'ENTRY' is not an absolute folder; skipped" on standard error
// for each relative entry, which the search leaves out as it leaves the current folder out.
void ReportSkippedPackagePathEntries(const std::string& tool);

}  // namespace QuorventaTool
