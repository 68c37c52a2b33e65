// Unit tables: PackageLoad and PackageUnload on tables of this program's own, the 21 units of
// the package's table in their order, and Register.
#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <quorventa/Classes.hpp>
#include <quorventa/Packages.hpp>
#include <quorventa/Sysinit.hpp>
#include <quorventa/UnitCounter.hpp>

#include <quorventa/Quorventa.h>
#include <quorventa/ledScroller.h>

#include "QuorventaUnits.hpp"
#include "Routines.hpp"

namespace {

using Packages::TUnitEntry;
using Packages::TUnitTable;

// Exercises the loading and unloading of unit tables without a module file, using three small
// units that write each real set-up and tear-down into a shared event list. Every unit has a
// counter that lets only its first initialization and its last finalization through. The list and
// the failure switch are reset before each test, but the counters are not, so each test has to
// balance its loads and unloads. The last two tests look at the package's own table and at
// Register.
std::vector<std::string> events;
std::array<System::TUnitCounter, 3> counters;
bool failBeta = false;

constexpr const char* UnitNames[] = {"Alpha", "Beta", "Gamma"};

// A unit whose work is to say that it was set up or torn down; Beta can be made to fail.
template <int Index>
void InitializeUnit()
{
    // Thrown before the counter is touched, so a failed Beta still counts zero and needs no
    // finalization.
    if (Index == 1 && failBeta) throw Sysutils::EInvalidOperation("Beta cannot start");
    if (counters[Index].Initialize()) events.push_back(std::string("set up ") + UnitNames[Index]);
}

template <int Index>
void FinalizeUnit()
{
    // True only for the finalization that matches the first initialization; a unit still in use by
    // another load records nothing.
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
        // The counters outlive the test, so one left off zero would upset the tests after it as
        // well.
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
    // The counter runs downwards while units are initialized: two loads give -2.
    EXPECT_EQ(counters[0].Count(), -2);
    Packages::PackageUnload(&CountedTable);
    // The first unload only brings the counts back to -1, so the three set-up events stand alone;
    // the second adds the three tear-downs.
    EXPECT_EQ(events.size(), 3u);
    Packages::PackageUnload(&CountedTable);
    EXPECT_EQ(events.size(), 6u);
}

TEST_F(ModuleUnitsTest, FailedInitializationFinalizesWhatItInitialized)
{
    failBeta = true;
    EXPECT_THROW(Packages::PackageLoad(&CountedTable), Sysutils::EInvalidOperation);
    // Alpha is taken down again before the exception leaves PackageLoad, and Gamma is never
    // reached.
    EXPECT_EQ(events, (std::vector<std::string>{"set up Alpha", "tear down Alpha"}));
    // Nothing is left loaded after the failure, so this unload must not finalize Alpha a second
    // time.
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
    // In turn: a negative count, a count without entries, and an entry without its Finalize
    // routine.
    const TUnitTable malformed[] = {{-1, CountedUnits.data()}, {2, nullptr}, {1, missingEntry.data()}};
    for (const TUnitTable& bad : malformed) EXPECT_THROW(Packages::PackageLoad(&bad), Sysutils::EPackageError);
    EXPECT_THROW(Packages::PackageLoad(nullptr), Sysutils::EPackageError);
    // The third table has a working Initialize for Alpha, so an empty list shows that a table is
    // checked before any of its units is run.
    EXPECT_TRUE(events.empty());
}

TEST_F(ModuleUnitsTest, TheProgramsOwnTableHoldsTheTwentyOneUnitsInTheModulesOrder)
{
    std::vector<std::string> names;
    for (const TUnitEntry& unit : Quorventa::Units) names.emplace_back(unit.Name);
    EXPECT_EQ(names, QvTest::QuorventaUnitNames);
    EXPECT_TRUE(QvTest::SameRoutine(Quorventa::Units[0].Initialize, &Sysinit::Initialize));
    EXPECT_TRUE(QvTest::SameRoutine(Quorventa::Units[19].Initialize, &Quorventa::Initialize));
    EXPECT_TRUE(QvTest::SameRoutine(Quorventa::Units[20].Finalize, &Ledscroller::Finalize));
}

TEST_F(ModuleUnitsTest, RegisterPutsExactlyTheControlOnPageQuorventa)
{
    std::vector<std::pair<std::string, Classes::TComponentClass>> registered;
    // The listener stores into a local vector by reference, hence its removal right after
    // Register.
    Classes::SetRegisterComponentsListener(
        [&](const System::AnsiString& page, Classes::TComponentClass componentClass) {
            registered.emplace_back(page.str(), componentClass);
        });
    Ledscroller::Register();
    Classes::SetRegisterComponentsListener(nullptr);
    // Must hold before the first element is read; it also rules out a second registration.
    ASSERT_EQ(registered.size(), 1u);
    EXPECT_EQ(registered[0].first, "Quorventa");
    EXPECT_EQ(registered[0].second, Ledscroller::TLedScroller::StaticClass());
}

}  // namespace
