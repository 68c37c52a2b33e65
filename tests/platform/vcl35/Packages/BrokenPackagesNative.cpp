/*
 * Builds broken package files, mostly by patching a few bytes in a copy of the built
 * quorventa.bpl. Each case pairs such a writer with the texts expected in the loader's error, and
 * the target's own cases follow the shared ones.
 */
#include "BrokenPackages.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "ModuleFormat.hpp"

namespace QvTest {

namespace fs = std::filesystem;

namespace {

// PACKAGEINFO's start: flags, requires count, the first required package. The resource's bytes
// are the same in either module format.
const std::string PackageInfo("\x01\x00\x00\x40\x02\x00\x00\x00\x00VCL35\x00\x00INET35", 22);

}  // namespace

Bytes ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The offset counts from the pattern's start. Bytes are replaced, not inserted, so nothing else
// moves. A missing pattern ends only this function, before a file is written.
void CopyOfQuorventa(const fs::path& path, const std::string& pattern, std::size_t offset, const std::string& bytes)
{
    Bytes module = ReadFile(LibDir + "/quorventa.bpl");
    const auto found = std::search(module.begin(), module.end(), pattern.begin(), pattern.end());
    ASSERT_NE(found, module.end()) << "pattern not found";
    std::copy(bytes.begin(), bytes.end(), found + static_cast<std::ptrdiff_t>(offset));
    WriteFile(path, module);
}

std::vector<TBrokenPackage> BrokenPackages()
{
    // Offset 3 is the top byte of the little-endian flags: 0x40000001 becomes 0x80000001, whose
    // top two bits give kind 2. Offset 18 is the E of INET35.
    std::vector<TBrokenPackage> cases = {
        {"text.bpl",
         [](const fs::path& p) {
             WriteFile(p, {'h', 'e', 'l', 'l', 'o'});
         },
         {"Not a package module", NotAModule}},
        {"kind.bpl",
         [](const fs::path& p) { CopyOfQuorventa(p, PackageInfo, 3, "\x80"); },
         {"Not a package module", "0x80000001", "module kind 2"}},
        {"orphan.bpl",
         [](const fs::path& p) { CopyOfQuorventa(p, PackageInfo, 18, "X"); },
         {"requires 'INXT35'", "Package 'INXT35' (inxt35.bpl) not found"}},
    };
    for (TBrokenPackage& own : TargetBrokenPackages()) cases.push_back(std::move(own));
    return cases;
}

}  // namespace QvTest
