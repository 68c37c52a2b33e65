// A module unloaded is gone from the process (GCC's unique symbols would keep it mapped), so its
// file can be replaced and loaded anew.
#include <link.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "BrokenPackages.hpp"
#include "Programs.hpp"

#include <quorventa/Packages.hpp>

namespace fs = std::filesystem;

namespace {

using QvTest::Bytes;
using QvTest::LibDir;
using QvTest::ReadFile;
using QvTest::WriteFile;

class ModuleReplaceTest : public testing::Test {
protected:
    void TearDown() override { EXPECT_TRUE(Packages::GetLoadedPackages().empty()); }
    const QvTest::TScratchFolder scratch_;
    const fs::path temp_{scratch_.Path()};
};

bool IsMapped(const std::string& fileName)
{
    struct TSearch {
        const std::string& FileName;
        bool Found = false;
    } search{fileName};
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto& wanted = *static_cast<TSearch*>(data);
            if (info->dlpi_name && fs::path(info->dlpi_name).filename() == wanted.FileName) wanted.Found = true;
            return 0;
        },
        &search);
    return search.Found;
}

std::string LastUnitName(Packages::HMODULE module)
{
    const Packages::TUnitTable& units = Packages::GetPackageUnits(module);
    return units.Units[units.Count - 1].Name;
}

// Replaces the file whole, as an installer does: the old one may still be open.
void Replace(const fs::path& path, const Bytes& bytes)
{
    WriteFile(path.string() + ".new", bytes);
    fs::rename(path.string() + ".new", path);
}

TEST_F(ModuleReplaceTest, AnUnloadedModuleIsGoneSoItsFileCanBeReplacedAndLoadedAnewOrFromElsewhere)
{
    const fs::path first = temp_ / "first";
    const fs::path second = temp_ / "second";
    fs::create_directories(first);
    fs::create_directories(second);
    const Bytes original = ReadFile(LibDir + "/quorventa.bpl");
    WriteFile(first / "quorventa.bpl", original);
    Packages::HMODULE module = Packages::LoadPackage((first / "quorventa.bpl").string());
    EXPECT_EQ(LastUnitName(module), "Ledscroller");
    Packages::UnloadPackage(module);
    EXPECT_FALSE(IsMapped("quorventa.bpl"));

    // The unit's name stands in for the code: the new file's is what the loaded module holds.
    Bytes rebuilt = original;
    const std::string unitName("Ledscroller\0", 12);
    for (auto at = rebuilt.begin();
         (at = std::search(at, rebuilt.end(), unitName.begin(), unitName.end())) != rebuilt.end();)
        at = std::copy_n("Ledscrollex", 11, at);
    Replace(first / "quorventa.bpl", rebuilt);
    module = Packages::LoadPackage((first / "quorventa.bpl").string());
    EXPECT_EQ(LastUnitName(module), "Ledscrollex");
    Packages::UnloadPackage(module);

    WriteFile(second / "quorventa.bpl", original);
    module = Packages::LoadPackage((second / "quorventa.bpl").string());
    EXPECT_EQ(LastUnitName(module), "Ledscroller");
    Packages::UnloadPackage(module);
    EXPECT_FALSE(IsMapped("quorventa.bpl"));
}

}  // namespace
