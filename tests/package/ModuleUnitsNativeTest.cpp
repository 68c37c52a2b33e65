// Unit tables: PackageLoad and PackageUnload on tables of this program's own, the 21 units of
// quorventa.bpl as its Initialize hands them over, and the module's life with and without Register.
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <quorventa/Classes.hpp>
#include <quorventa/Packages.hpp>
#include <quorventa/Sysinit.hpp>
#include <quorventa/UnitCounter.hpp>

#include <quorventa/Quorventa.h>
#include <quorventa/ledScroller.h>

#include "Routines.hpp"

namespace {

using Packages::TUnitEntry;
using Packages::TUnitTable;

std::vector<std::string> events;
std::array<System::TUnitCounter, 3> counters;
bool failBeta = false;

constexpr const char* UnitNames[] = {"Alpha", "Beta", "Gamma"};

// A unit whose work is to say that it was set up or torn down; Beta can be made to fail.
template <int Index>
void InitializeUnit()
{
    if (Index == 1 && failBeta) throw Sysutils::EInvalidOperation("Beta cannot start");
    if (counters[Index].Initialize()) events.push_back(std::string("set up ") + UnitNames[Index]);
}

template <int Index>
void FinalizeUnit()
{
    if (counters[Index].Finalize()) events.push_back(std::string("tear down ") + UnitNames[Index]);
}

constexpr std::array<TUnitEntry, 3> CountedUnits = {{{UnitNames[0], &InitializeUnit<0>, &FinalizeUnit<0>},
                                                     {UnitNames[1], &InitializeUnit<1>, &FinalizeUnit<1>},
                                                     {UnitNames[2], &InitializeUnit<2>, &FinalizeUnit<2>}}};
constexpr TUnitTable CountedTable{3, CountedUnits.data()};

class ModuleUnitsTest : public testing::Test {
protected:
    void SetUp() override
    {
        events.clear();
        failBeta = false;
    }
    void TearDown() override
    {
        for (const System::TUnitCounter& counter : counters) EXPECT_EQ(counter.Count(), 0);
    }
};

TEST_F(ModuleUnitsTest, LoadInitializesInOrderAndUnloadFinalizesInReverse)
{
    Packages::PackageLoad(&CountedTable);
    EXPECT_EQ(events, (std::vector<std::string>{"set up Alpha", "set up Beta", "set up Gamma"}));
    Packages::PackageUnload(&CountedTable);
    EXPECT_EQ(events, (std::vector<std::string>{"set up Alpha", "set up Beta", "set up Gamma", "tear down Gamma",
                                                "tear down Beta", "tear down Alpha"}));
}

TEST_F(ModuleUnitsTest, UnitsReachedTwiceAreSetUpAndTornDownOnce)
{
    Packages::PackageLoad(&CountedTable);
    Packages::PackageLoad(&CountedTable);
    EXPECT_EQ(counters[0].Count(), -2);
    Packages::PackageUnload(&CountedTable);
    EXPECT_EQ(events.size(), 3u);
    Packages::PackageUnload(&CountedTable);
    EXPECT_EQ(events.size(), 6u);
}

TEST_F(ModuleUnitsTest, FailedInitializationFinalizesWhatItInitialized)
{
    failBeta = true;
    EXPECT_THROW(Packages::PackageLoad(&CountedTable), Sysutils::EInvalidOperation);
    EXPECT_EQ(events, (std::vector<std::string>{"set up Alpha", "tear down Alpha"}));
    Packages::PackageUnload(&CountedTable);
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(ModuleUnitsTest, UnloadOfATableNotLoadedLeavesItsUnitsAlone)
{
    Packages::PackageUnload(&CountedTable);
    EXPECT_TRUE(events.empty());
}

TEST_F(ModuleUnitsTest, MalformedTablesAreRefused)
{
    constexpr std::array<TUnitEntry, 1> missingEntry = {{{"Alpha", &InitializeUnit<0>, nullptr}}};
    const TUnitTable malformed[] = {{-1, CountedUnits.data()}, {2, nullptr}, {1, missingEntry.data()}};
    for (const TUnitTable& bad : malformed) EXPECT_THROW(Packages::PackageLoad(&bad), Sysutils::EPackageError);
    EXPECT_THROW(Packages::PackageLoad(nullptr), Sysutils::EPackageError);
    EXPECT_TRUE(events.empty());
}

const std::string Module = QV_LIB_DIR "/quorventa.bpl";

TEST_F(ModuleUnitsTest, QuorventaHandsOverItsTwentyOneUnitsOwnUnitsLast)
{
    const Packages::HMODULE module = Packages::LoadPackage(Module);
    const TUnitTable& units21 = Packages::GetPackageUnits(module);
    std::vector<std::string> names;
    for (int i = 0; i < units21.Count; ++i) names.emplace_back(units21.Units[i].Name);
    EXPECT_EQ(names, (std::vector<std::string>{
                         "Sysinit",   "Sysutils", "System", "Messages", "Typinfo",  "Classes",   "Graphics",
                         "Windows",   "Commctrl", "Imm",    "Winspool", "Controls", "Forms",     "Elffile",
                         "Resources", "Packages", "Vcl35",  "Syncobjs", "Inet35",   "Quorventa", "Ledscroller"}));
    ASSERT_EQ(units21.Count, 21);
    EXPECT_TRUE(QvTest::SameRoutine(units21.Units[0].Initialize, &Sysinit::Initialize));
    EXPECT_TRUE(QvTest::SameRoutine(units21.Units[19].Initialize, &Quorventa::Initialize));
    EXPECT_TRUE(QvTest::SameRoutine(units21.Units[20].Finalize, &Ledscroller::Finalize));
    Packages::UnloadPackage(module);
}

TEST_F(ModuleUnitsTest, LoadingQuorventaLoadsItsRequirementsFirstAndUnloadingReleasesThem)
{
    const Packages::HMODULE module = Packages::LoadPackage(Module);
    std::vector<std::string> files;
    for (const Packages::TLoadedPackage& loaded : Packages::GetLoadedPackages())
        files.push_back(std::filesystem::path(loaded.Path).filename().string() + " " +
                        std::to_string(loaded.LoadCount));
    EXPECT_EQ(files, (std::vector<std::string>{"vcl35.bpl 2", "inet35.bpl 1", "quorventa.bpl 1"}));
    Packages::UnloadPackage(module);
    EXPECT_TRUE(Packages::GetLoadedPackages().empty());
}

TEST_F(ModuleUnitsTest, RegisterPutsExactlyTheControlOnPageQuorventa)
{
    std::vector<std::pair<std::string, Classes::TComponentClass>> registered;
    Classes::SetRegisterComponentsListener(
        [&](const System::AnsiString& page, Classes::TComponentClass componentClass) {
            registered.emplace_back(page.str(), componentClass);
        });
    Ledscroller::Register();
    Classes::SetRegisterComponentsListener(nullptr);
    ASSERT_EQ(registered.size(), 1u);
    EXPECT_EQ(registered[0].first, "Quorventa");
    EXPECT_EQ(registered[0].second, Ledscroller::TLedScroller::StaticClass());
}

TEST_F(ModuleUnitsTest, AnApplicationCreatesTheControlWithoutRegister)
{
    int registrations = 0;
    Classes::SetRegisterComponentsListener(
        [&](const System::AnsiString&, Classes::TComponentClass) { ++registrations; });
    const Packages::HMODULE module = Packages::LoadPackage(Module);
    Classes::TComponent* control = Ledscroller::TLedScroller::StaticClass()->Create(nullptr);
    ASSERT_NE(dynamic_cast<Ledscroller::TLedScroller*>(control), nullptr);
    delete control;
    Packages::UnloadPackage(module);
    Classes::SetRegisterComponentsListener(nullptr);
    EXPECT_EQ(registrations, 0);
}

}  // namespace
