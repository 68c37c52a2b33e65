/*
 * Prints one line for each entry the package search skipped; the whole line goes through
 * PrintableText, since an entry may hold control characters.
 */
#include "PackagePath.hpp"

#include <cstdio>

#include <quorventa/Packages.hpp>
#include <quorventa/Sysutils.hpp>

namespace QuorventaTool {

void ReportSkippedPackagePathEntries(const std::string& tool)
{
    for (const std::string& entry : Packages::SkippedPackagePathEntries()) {
        const std::string line = "QV_PACKAGE_PATH: " + Sysutils::Quoted(entry) + " is not an absolute folder; skipped";
        std::fprintf(stderr, "%s: %s\n", tool.c_str(), Sysutils::PrintableText(line).c_str());
    }
}

}  // namespace QuorventaTool
