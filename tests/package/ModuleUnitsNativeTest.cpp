// The 21 units of quorventa.bpl as its Initialize hands them over, and the module's life with and
// without Register.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <quorventa/Classes.hpp>
#include <quorventa/Packages.hpp>
#include <quorventa/Sysinit.hpp>

#include <quorventa/Quorventa.h>
#include <quorventa/ledScroller.h>

#include "QuorventaUnits.hpp"
#include "Routines.hpp"

namespace {

using Packages::TUnitTable;

// Loads the real package file and checks what a host program sees of it: the unit table, the
// packages that come with it, and the control's class. Each test unloads what it loaded, and this
// matters because the list of loaded packages belongs to the whole process and one test expects it
// to be empty at its end.
const std::string Module = QV_LIB_DIR "/quorventa.bpl";

TEST(QuorventaModuleTest, QuorventaHandsOverItsTwentyOneUnitsOwnUnitsLast)
{
    const Packages::HMODULE module = Packages::LoadPackage(Module);
    const TUnitTable& units21 = Packages::GetPackageUnits(module);
    std::vector<std::string> names;
    for (int i = 0; i < units21.Count; ++i) names.emplace_back(units21.Units[i].Name);
    EXPECT_EQ(names, QvTest::QuorventaUnitNames);
    // The entries at 19 and 20 are read below, so a shorter table has to end the test here.
    ASSERT_EQ(units21.Count, 21);
    EXPECT_TRUE(QvTest::SameRoutine(units21.Units[0].Initialize, &Sysinit::Initialize));
    EXPECT_TRUE(QvTest::SameRoutine(units21.Units[19].Initialize, &Quorventa::Initialize));
    EXPECT_TRUE(QvTest::SameRoutine(units21.Units[20].Finalize, &Ledscroller::Finalize));
    Packages::UnloadPackage(module);
}

TEST(QuorventaModuleTest, LoadingQuorventaLoadsItsRequirementsFirstAndUnloadingReleasesThem)
{
    const Packages::HMODULE module = Packages::LoadPackage(Module);
    std::vector<std::string> files;
    for (const Packages::TLoadedPackage& loaded : Packages::GetLoadedPackages())
        files.push_back(std::filesystem::path(loaded.Path).filename().string() + " " +
                        std::to_string(loaded.LoadCount));
    // One load reaches vcl35.bpl twice and inet35.bpl once, and the requirements stand before the
    // package that needs them.
    EXPECT_EQ(files, (std::vector<std::string>{"vcl35.bpl 2", "inet35.bpl 1", "quorventa.bpl 1"}));
    Packages::UnloadPackage(module);
    // A single unload has to undo all of these counts, including the 2.
    EXPECT_TRUE(Packages::GetLoadedPackages().empty());
}

TEST(QuorventaModuleTest, AnApplicationCreatesTheControlWithoutRegister)
{
    int registrations = 0;
    Classes::SetRegisterComponentsListener(
        [&](const System::AnsiString&, Classes::TComponentClass) { ++registrations; });
    const Packages::HMODULE module = Packages::LoadPackage(Module);
    // Created without an owner, so the test deletes the control itself, and does so while the
    // package is still loaded.
    Classes::TComponent* control = Ledscroller::TLedScroller::StaticClass()->Create(nullptr);
    ASSERT_NE(dynamic_cast<Ledscroller::TLedScroller*>(control), nullptr);
    delete control;
    Packages::UnloadPackage(module);
    // The listener holds a reference to the local counter and must be gone before this function
    // returns.
    Classes::SetRegisterComponentsListener(nullptr);
    EXPECT_EQ(registrations, 0);
}

}  // namespace
