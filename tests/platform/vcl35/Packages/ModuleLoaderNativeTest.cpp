// The package loader with the fixture modules (tests/package/fixtures) and broken copies of the
// built quorventa.bpl: order of entries, counting, the search path, and failures that leave every
// package as it was.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "BrokenPackages.hpp"
#include "ModuleFormat.hpp"
#include "Programs.hpp"

#include <quorventa/Packages.hpp>

namespace fs = std::filesystem;

namespace {

// Loads real package modules through the Packages calls and checks two records: the events the
// fixture modules report into probeEvents through the exported QvProbeEvent, and the names and
// load counts that Loaded() takes from the loader. Expected failures go through LoadError, which
// turns the exception into its text, and Mentions then looks for fragments in that text.
// probeEvents is shared by the whole process, so SetUp empties it, and a test that looks at one
// phase only clears it again. A test has to unload what it loaded, because TearDown expects the
// loader's list to be empty.
std::vector<std::string> probeEvents;

}  // namespace

// The fixture modules report their entry routine and unit entries here.
extern "C" QV_HOST_EXPORT void QvProbeEvent(const char* event) { probeEvents.emplace_back(event); }

namespace {

using Events = std::vector<std::string>;
using QvTest::FixtureDir;
using QvTest::LibDir;

std::string Fixture(const std::string& name) { return FixtureDir + "/" + name + ".bpl"; }

// How the loaded packages stand: file name and load count of each.
std::vector<std::string> Loaded()
{
    // The entries keep the order in which GetLoadedPackages gives them. The tests compare whole
    // vectors, so a requirement listed after the package that needs it would fail them.
    std::vector<std::string> state;
    for (const Packages::TLoadedPackage& package : Packages::GetLoadedPackages())
        state.push_back(fs::path(package.Path).filename().string() + " " + std::to_string(package.LoadCount));
    return state;
}

// Returns the text of the EPackageError that loading raises, or "no error". Exceptions of other
// types pass through to the test.
std::string LoadError(const std::string& nameOrPath)
{
    try {
        const Packages::HMODULE module = Packages::LoadPackage(nameOrPath);
        // A load that succeeds against expectation is undone at once, so it fails the message
        // check without leaving a package loaded for the next case.
        Packages::UnloadPackage(module);
    } catch (const Sysutils::EPackageError& error) {
        return error.Message();
    }
    return "no error";
}

// The parts are plain substrings, matched with case and in any order. The first one missing ends
// the search and is named in the failure.
testing::AssertionResult Mentions(const std::string& message, const std::vector<std::string>& parts)
{
    for (const std::string& part : parts)
        if (message.find(part) == std::string::npos)
            return testing::AssertionFailure() << "'" << message << "' does not mention '" << part << "'";
    return testing::AssertionSuccess();
}

class ModuleLoaderTest : public testing::Test {
protected:
    void SetUp() override
    {
        probeEvents.clear();
        QvTest::UnsetEnvironment("QV_PACKAGE_PATH");
    }
    void TearDown() override
    {
        // This runs after a failed test too, so a folder added before a fatal assertion does not
        // stay in the search path of the next test.
        Packages::RemovePackageFolder(FixtureDir);
        QvTest::UnsetEnvironment("QV_PACKAGE_PATH");
        EXPECT_TRUE(Packages::GetLoadedPackages().empty());
    }
    // Must stay declared before temp_, which is initialized from it: members are initialized in
    // order of declaration.
    const QvTest::TScratchFolder scratch_;
    const fs::path temp_{scratch_.Path()};
};

TEST_F(ModuleLoaderTest, RequirementsFirstThenEntryRoutineThenUnitsAndAllInReverseOnUnload)
{
    const Packages::HMODULE module = Packages::LoadPackage(Fixture("probe"));
    EXPECT_EQ(Loaded(), (std::vector<std::string>{"vcl35.bpl 1", "probe.bpl 1"}));
    EXPECT_EQ(probeEvents, (Events{"probe: attach", "probe: init Probefirst", "probe: init Probesecond"}));
    // The unit table counts every unit of the package, not just the two that report events.
    EXPECT_EQ(Packages::GetPackageUnits(module).Count, 19);
    Packages::UnloadPackage(module);
    // The events were not cleared after loading, so the list begins with the same three and the
    // unload adds three more in mirror order.
    EXPECT_EQ(probeEvents, (Events{"probe: attach", "probe: init Probefirst", "probe: init Probesecond",
                                   "probe: fini Probesecond", "probe: fini Probefirst", "probe: detach"}));
    EXPECT_TRUE(Loaded().empty());
}

TEST_F(ModuleLoaderTest, APackageLoadedTwiceIsCountedNotInitializedTwice)
{
    const Packages::HMODULE first = Packages::LoadPackage(Fixture("probe"));
    const Packages::HMODULE second = Packages::LoadPackage(Fixture("probe"));
    EXPECT_EQ(first, second);
    // The second load raises the count of probe alone; its requirement vcl35 stays at 1.
    EXPECT_EQ(Loaded(), (std::vector<std::string>{"vcl35.bpl 1", "probe.bpl 2"}));
    Packages::UnloadPackage(first);
    // The first unload only takes the count from 2 to 1, so there are still just the three loading
    // events. The second one reaches 0 and adds the three of the teardown.
    EXPECT_EQ(probeEvents.size(), 3u);
    Packages::UnloadPackage(second);
    EXPECT_EQ(probeEvents.size(), 6u);
}

TEST_F(ModuleLoaderTest, ThreadsLoadingAndUnloadingAtOnceSetUpAndTearDownInTurn)
{
    // probeEvents has no lock of its own: the order checked below depends on the loader running
    // entry routines and unit entries for one thread at a time.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 25; ++i) Packages::UnloadPackage(Packages::LoadPackage(Fixture("probe")));
        });
    for (std::thread& thread : threads) thread.join();
    const Events cycle = {"probe: attach",           "probe: init Probefirst", "probe: init Probesecond",
                          "probe: fini Probesecond", "probe: fini Probefirst", "probe: detach"};
    ASSERT_FALSE(probeEvents.empty());
    // The number of cycles depends on timing, since a load that overlaps another only counts. The
    // 100 loads can give from 1 to 100 cycles, or 6 to 600 events, but only whole cycles. Event 7,
    // for instance, is compared with cycle[1].
    ASSERT_EQ(probeEvents.size() % cycle.size(), 0u);
    for (std::size_t i = 0; i < probeEvents.size(); ++i) EXPECT_EQ(probeEvents[i], cycle[i % cycle.size()]) << i;
}

TEST_F(ModuleLoaderTest, UnloadingAHandleThatIsNotLoadedIsRefused)
{
    // The address of a local variable is a handle that is not null and yet belongs to no loaded
    // package.
    int notAModule = 0;
    EXPECT_THROW(Packages::UnloadPackage(&notAModule), Sysutils::EPackageError);
}

TEST_F(ModuleLoaderTest, BareNamesAreFoundThroughConfiguredFoldersOnly)
{
    // No folder is configured yet. The message has to give both the name asked for and the file
    // name looked for.
    EXPECT_TRUE(Mentions(LoadError("probe"), {"'probe'", "probe.bpl", "not found"}));
    Packages::AddPackageFolder(FixtureDir);
    // The name is asked for in capitals while the file is probe.bpl. Expected paths are made
    // canonical because FindPackage returns the resolved path.
    EXPECT_EQ(Packages::FindPackage("PROBE"), fs::canonical(Fixture("probe")).string());
    Packages::RemovePackageFolder(FixtureDir);
    // The folder that does not exist comes first, which shows that the search goes on to the next
    // entry instead of stopping there.
    QvTest::SetEnvironment("QV_PACKAGE_PATH", FixtureDir + "/nonexistent" + QvTest::PathListSeparator + FixtureDir);
    EXPECT_EQ(Packages::FindPackage("probe"), fs::canonical(Fixture("probe")).string());
}

TEST_F(ModuleLoaderTest, TheCurrentDirectoryIsNeverSearched)
{
    const fs::path before = fs::current_path();
    // The current directory belongs to the whole process. The message is kept in a variable so
    // that the old directory is back before anything is checked.
    fs::current_path(FixtureDir);
    const std::string error = LoadError("probe");
    fs::current_path(before);
    EXPECT_TRUE(Mentions(error, {"not found"}));
    EXPECT_TRUE(probeEvents.empty());
}

TEST_F(ModuleLoaderTest, AddedFoldersMustBeAbsoluteAndRelativeEntriesOfThePathAreSkipped)
{
    EXPECT_THROW(Packages::AddPackageFolder("fixtures"), Sysutils::EPackageError);
    const std::string sep(1, QvTest::PathListSeparator);
    // A relative entry stands on each side of the absolute one: neither ends the reading of the
    // list, and both are reported as written and in their order.
    QvTest::SetEnvironment("QV_PACKAGE_PATH", "relative/folder" + sep + FixtureDir + sep + "fixtures");
    EXPECT_EQ(Packages::FindPackage("probe"), fs::canonical(Fixture("probe")).string());
    EXPECT_EQ(Packages::GetPackageFolders(), std::vector<std::string>{FixtureDir});
    EXPECT_EQ(Packages::SkippedPackagePathEntries(), (std::vector<std::string>{"relative/folder", "fixtures"}));
}

TEST_F(ModuleLoaderTest, AModuleAlreadyMappedIsUsedForItsName)
{
    EXPECT_EQ(Packages::FindPackage("VCL35"), fs::canonical(LibDir + "/vcl35.bpl").string());
}

TEST_F(ModuleLoaderTest, ASecondModuleOfALoadedNameIsRefused)
{
    const Packages::HMODULE module = Packages::LoadPackage(Fixture("probe"));
    // The copy has the same file name and contents and differs only in its path, so the name alone
    // causes the refusal.
    fs::copy_file(Fixture("probe"), temp_ / "probe.bpl");
    const std::string error = LoadError((temp_ / "probe.bpl").string());
    // The first module stays loaded until the error has been taken; without it the copy would have
    // no name to clash with.
    Packages::UnloadPackage(module);
    EXPECT_TRUE(Mentions(error, {(temp_ / "probe.bpl").string(), "another module of its name"}));
}

TEST_F(ModuleLoaderTest, BrokenPackageFilesAreRefusedAndNothingChanges)
{
    for (const QvTest::TBrokenPackage& broken : QvTest::BrokenPackages()) {
        SCOPED_TRACE(broken.File);
        const fs::path path = temp_ / broken.File;
        broken.Make(path);
        std::vector<std::string> reason = broken.Reason;
        // Whatever the fault, the message must also name the file.
        reason.push_back(path.string());
        EXPECT_TRUE(Mentions(LoadError(path.string()), reason));
        // Checked inside the loop, so a package left behind is reported under the file that caused
        // it.
        EXPECT_TRUE(Loaded().empty());
    }
    EXPECT_TRUE(Mentions(LoadError((temp_ / "absent.bpl").string()), {"absent.bpl", "not found"}));
}

// Reason holds fragments the message must contain, while Ran is compared whole, so an extra or
// missing event fails the case.
struct TFailingPackage {
    const char* Name;
    std::vector<std::string> Reason;
    // What ran before the load was undone.
    Events Ran;
};

TEST_F(ModuleLoaderTest, FailuresWhileLoadingUndoEverythingDone)
{
    // In failinit the second unit fails to start, so only Probefirst is finalized before the
    // detach. In needsmissing the requirement probe is fully set up before NOSUCH42 turns out to
    // be missing, and is then taken down again. Whether a refused attach is followed by a detach
    // depends on the platform, which DetachAfterRefusal tells.
    const std::vector<TFailingPackage> cases = {
        {"noentry", {"has no entry 'Finalize'"}, {}},
        {"refuses",
         {"Entry routine", "refused to attach"},
         QvTest::DetachAfterRefusal ? Events{"refuses: attach", "refuses: detach"} : Events{"refuses: attach"}},
        {"failinit",
         {"Initialization of", "failed: Probesecond cannot start"},
         {"failinit: attach", "failinit: init Probefirst", "failinit: fini Probefirst", "failinit: detach"}},
        {"needsmissing",
         {"requires 'NOSUCH42', which cannot be loaded", "nosuch42.bpl", "not found"},
         {"probe: attach", "probe: init Probefirst", "probe: init Probesecond", "probe: fini Probesecond",
          "probe: fini Probefirst", "probe: detach"}},
        {"selfish", {"requires 'SELFISH'", "requires itself"}, {}},
    };
    for (const TFailingPackage& failing : cases) {
        SCOPED_TRACE(failing.Name);
        // SetUp runs once for the whole test, so each case has to drop the events of the one
        // before.
        probeEvents.clear();
        std::vector<std::string> reason = failing.Reason;
        reason.push_back(fs::canonical(Fixture(failing.Name)).string());
        EXPECT_TRUE(Mentions(LoadError(Fixture(failing.Name)), reason));
        EXPECT_EQ(probeEvents, failing.Ran);
        EXPECT_TRUE(Loaded().empty());
    }
}

TEST_F(ModuleLoaderTest, AFailureLeavesPackagesLoadedBeforeAsTheyWere)
{
    const Packages::HMODULE probe = Packages::LoadPackage(Fixture("probe"));
    // Drops the three events of loading probe, so that whatever appears later comes from the
    // failed load.
    probeEvents.clear();
    EXPECT_TRUE(Mentions(LoadError(Fixture("needsmissing")), {"NOSUCH42"}));
    // needsmissing requires probe as well. The failed load must give back any count it took,
    // leaving probe at 1, and must neither initialize nor finalize it again.
    EXPECT_EQ(Loaded(), (std::vector<std::string>{"vcl35.bpl 1", "probe.bpl 1"}));
    EXPECT_TRUE(probeEvents.empty());
    Packages::UnloadPackage(probe);
}

TEST_F(ModuleLoaderTest, PackageFilesAreReadWithoutLoadingThem)
{
    const Packages::TPackageFile file = Packages::ReadPackageFile(LibDir + "/quorventa.bpl");
    EXPECT_EQ(file.Description, "Quorventa Components Collection");
    EXPECT_EQ(file.Info.Requires, (std::vector<std::string>{"VCL35", "INET35"}));
    // Fatal if it fails, since the next lines index into the list.
    ASSERT_EQ(file.Info.Contains.size(), 8u);
    EXPECT_EQ(file.Info.Contains[1].Name, "Windows");
    EXPECT_EQ(file.Info.Contains[1].Flags, Packages::ufWeaklyPackaged);
    EXPECT_TRUE(Loaded().empty());
}

}  // namespace
