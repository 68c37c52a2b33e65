#pragma once
// Package files broken in one way each, for the loader's tests: the cases the targets with module files share
// (BrokenPackagesNative.cpp) and those of its own module format (BrokenPackagesLinux.cpp,
// BrokenPackagesWin32.cpp).
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace QvTest {

const std::string LibDir = QV_LIB_DIR;
const std::string FixtureDir = QV_FIXTURE_DIR;

using Bytes = std::vector<char>;

struct TBrokenPackage {
    const char* File;
    // Writes the broken file at the path given.
    std::function<void(const std::filesystem::path&)> Make;
    // What the loader's error says.
    std::vector<std::string> Reason;
};

Bytes ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const Bytes& bytes);
// A copy of the built quorventa.bpl with the bytes after the first occurrence of a pattern
// overwritten; the pattern must be there.
void CopyOfQuorventa(const std::filesystem::path& path, const std::string& pattern, std::size_t offset,
                     const std::string& bytes);

// Both targets' cases, then the target's own.
std::vector<TBrokenPackage> BrokenPackages();
std::vector<TBrokenPackage> TargetBrokenPackages();

}  // namespace QvTest
