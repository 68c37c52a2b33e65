// PACKAGEINFO, the loader's account of what a package requires and contains. Accepted
// information, written again, reads back the same.
#include <cstdint>
#include <span>

#include <quorventa/Packages.hpp>
#include <quorventa/ResourceBuilders.hpp>

#include "FuzzHarness.hpp"

// Defines LLVMFuzzerInitialize, which brings the platform's units up before the first input.
QV_FUZZ_START_UP

namespace {

bool SameInfo(const Packages::TPackageInfo& a, const Packages::TPackageInfo& b)
{
    // The sizes are compared first, so the index below is valid in both lists.
    if (a.Flags != b.Flags || a.Requires != b.Requires || a.Contains.size() != b.Contains.size()) return false;
    for (std::size_t i = 0; i < a.Contains.size(); ++i)
        if (a.Contains[i].Flags != b.Contains[i].Flags || a.Contains[i].Name != b.Contains[i].Name) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Packages::TPackageInfo info;
    // Only EReadError counts as a refusal; another exception is reported as a finding and aborts
    // the run.
    if (QvFuzz::Refuses<Sysutils::EReadError>(
            [&] { info = Packages::ParsePackageInfo(std::span<const std::uint8_t>(data, size), "fuzz input"); }))
        return 0;
    const std::vector<std::uint8_t> written = Packages::BuildPackageInfo(info);
    // This parse is not wrapped in Refuses: an error on the rewritten bytes escapes and ends the
    // run as well.
    QvFuzz::Require(SameInfo(info, Packages::ParsePackageInfo(written, "fuzz input written again")),
                    "the package information changed when written and read again");
    return 0;
}
