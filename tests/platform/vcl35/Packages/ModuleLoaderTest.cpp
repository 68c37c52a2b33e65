// The package loader with the fixture modules (tests/package/fixtures) and broken copies of the
// built quorventa.bpl: order of entries, counting, the search path, and failures that leave every
// package as it was.
#include <elf.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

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

#include "Programs.hpp"

#include <quorventa/Packages.hpp>

namespace fs = std::filesystem;

namespace {

// Shared by the fixture modules, which append, and the tests, which compare the order. It has no
// lock: the threaded test relies on the loader to run entries one at a time, and reads the list
// after joining.
std::vector<std::string> probeEvents;

}  // namespace

// The fixture modules report their entry routine and unit entries here.
extern "C" __attribute__((visibility("default"))) void QvProbeEvent(const char* event)
{
    // The text is copied into a string of the list's own, so it stays readable after the reporting
    // module is unmapped.
    probeEvents.emplace_back(event);
}

namespace {

using Bytes = std::vector<char>;
using Events = std::vector<std::string>;

const std::string kLibDir = QV_LIB_DIR;
const std::string kFixtureDir = QV_FIXTURE_DIR;

std::string Fixture(const std::string& name) { return kFixtureDir + "/" + name + ".bpl"; }

Bytes ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty vector, without an error here.
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& path, const Bytes& bytes)
{
    // The temporary stream is closed at the end of this statement, so the bytes are on file before
    // a caller loads or renames it.
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Overwrites the bytes after the first occurrence of a pattern; the pattern must be there.
void Patch(Bytes& bytes, const std::string& pattern, std::size_t offset, const std::string& replacement)
{
    const auto found = std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end());
    // A failed ASSERT returns from this function alone; the caller goes on with the bytes
    // unpatched and the test is marked as failed.
    ASSERT_NE(found, bytes.end()) << "pattern not found";
    // Overwriting keeps the length, so every offset inside the module still holds. The replacement
    // must end within the bytes, as the copy does not check it.
    std::copy(replacement.begin(), replacement.end(), found + static_cast<std::ptrdiff_t>(offset));
}

// How the loaded packages stand: file name and load count of each.
std::vector<std::string> Loaded()
{
    std::vector<std::string> state;
    // The order is the loader's own, and tests compare it too: a required package stands before
    // the one that requires it.
    for (const Packages::TLoadedPackage& package : Packages::GetLoadedPackages())
        state.push_back(fs::path(package.Path).filename().string() + " " + std::to_string(package.LoadCount));
    return state;
}

// Turns the outcome of a load into text for Mentions. A load that succeeds unexpectedly is undone
// at once, so it cannot disturb later checks, and "no error" then fails the comparison. Exceptions
// of other types pass through to the test.
std::string LoadError(const std::string& nameOrPath)
{
    try {
        const Packages::HMODULE module = Packages::LoadPackage(nameOrPath);
        Packages::UnloadPackage(module);
    } catch (const Sysutils::EPackageError& error) {
        return error.Message();
    }
    return "no error";
}

// Looks for each part as a case-sensitive substring, in no particular order, and reports the first
// one missing together with the whole message.
testing::AssertionResult Mentions(const std::string& message, const std::vector<std::string>& parts)
{
    for (const std::string& part : parts)
        if (message.find(part) == std::string::npos)
            return testing::AssertionFailure() << "'" << message << "' does not mention '" << part << "'";
    return testing::AssertionSuccess();
}

// The event list, the environment variable, the package folders and the loaded packages belong to
// the whole process, so each test starts and ends by resetting or checking them. temp_ is
// initialized from scratch_ and must stay declared after it.
class ModuleLoaderTest : public testing::Test {
protected:
    void SetUp() override
    {
        probeEvents.clear();
        unsetenv("QV_PACKAGE_PATH");
    }
    void TearDown() override
    {
        // Done after every test, so a folder added by a test that stopped early does not let a
        // later one find packages by bare name.
        Packages::RemovePackageFolder(kFixtureDir);
        unsetenv("QV_PACKAGE_PATH");
        // A package still loaded here means a load without its unload, which would shift the
        // counts and events of the tests that follow.
        EXPECT_TRUE(Packages::GetLoadedPackages().empty());
    }
    const QvTest::TScratchFolder scratch_;
    const fs::path temp_{scratch_.Path()};
};

// Follows one load and unload from end to end. vcl35.bpl is never asked for by name: it comes in
// as a requirement of probe, and has to leave with it.
TEST_F(ModuleLoaderTest, RequirementsFirstThenEntryRoutineThenUnitsAndAllInReverseOnUnload)
{
    const Packages::HMODULE module = Packages::LoadPackage(Fixture("probe"));
    EXPECT_EQ(Loaded(), (std::vector<std::string>{"vcl35.bpl 1", "probe.bpl 1"}));
    EXPECT_EQ(probeEvents, (Events{"probe: attach", "probe: init Probefirst", "probe: init Probesecond"}));
    EXPECT_EQ(Packages::GetPackageUnits(module).Count, 19);
    Packages::UnloadPackage(module);
    // The list is not cleared after the load, so this compares the full history: the last three
    // events mirror the first three.
    EXPECT_EQ(probeEvents, (Events{"probe: attach", "probe: init Probefirst", "probe: init Probesecond",
                                   "probe: fini Probesecond", "probe: fini Probefirst", "probe: detach"}));
    EXPECT_TRUE(Loaded().empty());
}

TEST_F(ModuleLoaderTest, APackageLoadedTwiceIsCountedNotInitializedTwice)
{
    const Packages::HMODULE first = Packages::LoadPackage(Fixture("probe"));
    const Packages::HMODULE second = Packages::LoadPackage(Fixture("probe"));
    EXPECT_EQ(first, second);
    // Only the count of probe rises to 2. Its requirement stays at 1, because it is held once per
    // loaded package and not once per load.
    EXPECT_EQ(Loaded(), (std::vector<std::string>{"vcl35.bpl 1", "probe.bpl 2"}));
    Packages::UnloadPackage(first);
    // Still the three events of the first load: neither the second load nor the first unload ran
    // an entry. The last unload adds three more and makes six.
    EXPECT_EQ(probeEvents.size(), 3u);
    Packages::UnloadPackage(second);
    EXPECT_EQ(probeEvents.size(), 6u);
}

// Four threads make 100 load and unload pairs. Pairs that overlap share one loaded module and add
// only to its count, so the number of events is not fixed; what must hold is that they form whole
// cycles of six, never interleaved.
TEST_F(ModuleLoaderTest, ThreadsLoadingAndUnloadingAtOnceSetUpAndTearDownInTurn)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            // An exception leaving a thread's function ends the whole program, so a failed load
            // here shows as a crash and not as a failed expectation.
            for (int i = 0; i < 25; ++i) Packages::UnloadPackage(Packages::LoadPackage(Fixture("probe")));
        });
    for (std::thread& thread : threads) thread.join();
    const Events cycle = {"probe: attach",           "probe: init Probefirst", "probe: init Probesecond",
                          "probe: fini Probesecond", "probe: fini Probefirst", "probe: detach"};
    ASSERT_FALSE(probeEvents.empty());
    // The loop below compares event by event and would accept a last cycle that stops halfway;
    // this check rules that out.
    ASSERT_EQ(probeEvents.size() % cycle.size(), 0u);
    for (std::size_t i = 0; i < probeEvents.size(); ++i) EXPECT_EQ(probeEvents[i], cycle[i % cycle.size()]) << i;
}

TEST_F(ModuleLoaderTest, UnloadingAHandleThatIsNotLoadedIsRefused)
{
    // The address of a local variable is a valid pointer that the loader never handed out as a
    // handle.
    int notAModule = 0;
    EXPECT_THROW(Packages::UnloadPackage(&notAModule), Sysutils::EPackageError);
}

TEST_F(ModuleLoaderTest, BareNamesAreFoundThroughConfiguredFoldersOnly)
{
    EXPECT_TRUE(Mentions(LoadError("probe"), {"'probe'", "probe.bpl", "not found"}));
    Packages::AddPackageFolder(kFixtureDir);
    // The name is given in capitals while the file is probe.bpl, so case is ignored. The expected
    // path is canonical because the loader resolves links and dots.
    EXPECT_EQ(Packages::FindPackage("PROBE"), fs::canonical(Fixture("probe")).string());
    Packages::RemovePackageFolder(kFixtureDir);
    // The added folder is removed first, so that only the variable can lead to the file. A folder
    // that does not exist is passed over and the search goes on to the next one.
    setenv("QV_PACKAGE_PATH", ("/nonexistent:" + kFixtureDir).c_str(), 1);
    EXPECT_EQ(Packages::FindPackage("probe"), fs::canonical(Fixture("probe")).string());
}

TEST_F(ModuleLoaderTest, TheCurrentDirectoryIsNeverSearched)
{
    const fs::path before = fs::current_path();
    // probe.bpl does lie in this folder, so a search of the current directory would succeed. The
    // error is kept and the old directory restored before anything is checked, since the directory
    // is shared by the whole process.
    fs::current_path(kFixtureDir);
    const std::string error = LoadError("probe");
    fs::current_path(before);
    EXPECT_TRUE(Mentions(error, {"not found"}));
    EXPECT_TRUE(probeEvents.empty());
}

TEST_F(ModuleLoaderTest, FoldersMustBeAbsolute)
{
    // A folder added by call is refused at once, whereas one in the variable is noticed only when
    // a bare name is looked up, and the error then names the variable and the folder.
    EXPECT_THROW(Packages::AddPackageFolder("fixtures"), Sysutils::EPackageError);
    setenv("QV_PACKAGE_PATH", "relative/folder", 1);
    EXPECT_TRUE(Mentions(LoadError("probe"), {"QV_PACKAGE_PATH", "'relative/folder'"}));
}

TEST_F(ModuleLoaderTest, AModuleAlreadyMappedIsUsedForItsName)
{
    // No folder is configured at this point, so the path has to come from the vcl35.bpl the
    // process has mapped.
    EXPECT_EQ(Packages::FindPackage("VCL35"), fs::canonical(kLibDir + "/vcl35.bpl").string());
}

TEST_F(ModuleLoaderTest, ASecondModuleOfALoadedNameIsRefused)
{
    const Packages::HMODULE module = Packages::LoadPackage(Fixture("probe"));
    // The copy has the same bytes and the same file name and differs only in its folder, yet it
    // must not pass for the loaded one.
    fs::copy_file(Fixture("probe"), temp_ / "probe.bpl");
    // Taken while the first probe is still loaded, as the conflict exists only for that long.
    const std::string error = LoadError((temp_ / "probe.bpl").string());
    Packages::UnloadPackage(module);
    EXPECT_TRUE(Mentions(error, {(temp_ / "probe.bpl").string(), "another module of its name"}));
}

// One case of a file the loader must refuse. File names it in the scratch folder, which all cases
// share, so the names must differ.
struct TBrokenPackage {
    const char* File;
    // Writes the broken file at the path given.
    std::function<void(const fs::path&)> Make;
    // Parts the error must contain, each looked for on its own; the test adds the file's path.
    std::vector<std::string> Reason;
};

void CopyOfQuorventa(const fs::path& path, const std::string& pattern, std::size_t offset, const std::string& bytes)
{
    // Read anew for each case, so no case carries the damage of another.
    Bytes module = ReadFile(kLibDir + "/quorventa.bpl");
    Patch(module, pattern, offset, bytes);
    WriteFile(path, module);
}

// A copy whose resource section, by its section header, reaches past the end of the file.
void CutResourceSection(const fs::path& path)
{
    Bytes module = ReadFile(kLibDir + "/quorventa.bpl");
    Elf64_Ehdr header;
    // The headers are copied out and back with memcpy because the buffer is plain chars, with no
    // promise of the alignment or type a direct access would need.
    std::memcpy(&header, module.data(), sizeof header);
    const auto sectionAt = [&](std::size_t index) {
        // Section headers lie one after another from e_shoff: with 64 bytes each, index 3 starts
        // 192 bytes in. The pointer is good only while module keeps its size.
        return module.data() + header.e_shoff + index * sizeof(Elf64_Shdr);
    };
    Elf64_Shdr names;
    // This section holds the names of all sections; sh_name of any section is an offset into it.
    std::memcpy(&names, sectionAt(header.e_shstrndx), sizeof names);
    for (std::size_t i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr section;
        std::memcpy(&section, sectionAt(i), sizeof section);
        if (std::string(module.data() + names.sh_offset + section.sh_name) != ".qvrsrc") continue;
        // The size of the whole file, counted from an offset above zero, must end past the file.
        // Only the header says so; the file's length is unchanged, which sets this case apart from
        // CutShort.
        section.sh_size = module.size();
        std::memcpy(sectionAt(i), &section, sizeof section);
    }
    WriteFile(path, module);
}

// A copy of quorventa.bpl with its last bytes cut off, as an interrupted copy leaves it.
void CutShort(const fs::path& path, std::size_t bytes)
{
    Bytes module = ReadFile(kLibDir + "/quorventa.bpl");
    // The subtraction is unsigned, so bytes must not exceed the file's size.
    module.resize(module.size() - bytes);
    WriteFile(path, module);
}

// PACKAGEINFO's start: flags, requires count, the first required package.
const std::string kPackageInfo("\x01\x00\x00\x40\x02\x00\x00\x00\x00VCL35\x00\x00INET35", 22);
// The resource directory's signature and format version; the entry count follows, then the entries
// (type, name, language, data offset, data size).
const std::string kDirectory("QVRS\x01\x00\x00\x00", 8);

// Built once on the first call and shared by reference. The cases go from files that are no
// module, through damaged resources and cut files, to paths that are no regular file. Opening a
// FIFO to read would wait for a writer, so that case would hang if the loader opened it before
// looking at its type.
const std::vector<TBrokenPackage>& BrokenPackages()
{
    // The patches count from the pattern's start. In truncated.bpl, 12 bytes of directory header
    // and 16 of the first entry lead to its data size, set to 0x7FFFFFFF or 2147483647. In
    // noinfo.bpl, 2 skips the name's 16-bit length of 11. In kind.bpl, 3 is the high byte of the
    // flags, which become 0x80000001 with 2 in the top two bits. In orphan.bpl, 18 is the E of
    // INET35.
    static const std::vector<TBrokenPackage> cases = {
        {"text.bpl",
         [](const fs::path& p) {
             WriteFile(p, {'h', 'e', 'l', 'l', 'o'});
         },
         {"Not a package module", "not an ELF file"}},
        {"plain.bpl",
         [](const fs::path& p) { fs::copy_file(fs::read_symlink("/proc/self/exe"), p); },
         {"Not a package module", "has no resource section"}},
        {"cut.bpl",
         CutResourceSection,
         {"Unreadable package resources", "is truncated: section .qvrsrc reaches beyond the end of the file"}},
        {"truncated.bpl",
         [](const fs::path& p) { CopyOfQuorventa(p, kDirectory, 12 + 16, "\xFF\xFF\xFF\x7F"); },
         {"Unreadable package resources", "resource data of 2147483647 bytes reaches beyond the end"}},
        {"noinfo.bpl",
         [](const fs::path& p) { CopyOfQuorventa(p, std::string("\x0B\x00PACKAGEINFO", 13), 2, "PACKAGEINFX"); },
         {"Not a package module", "has no PACKAGEINFO resource"}},
        {"kind.bpl",
         [](const fs::path& p) { CopyOfQuorventa(p, kPackageInfo, 3, "\x80"); },
         {"Not a package module", "0x80000001", "module kind 2"}},
        {"orphan.bpl",
         [](const fs::path& p) { CopyOfQuorventa(p, kPackageInfo, 18, "X"); },
         {"requires 'INXT35'", "Package 'INXT35' (inxt35.bpl) not found"}},
        {"short.bpl",
         [](const fs::path& p) { CutShort(p, 1); },
         {"Damaged package module", "is damaged or cut short: its headers promise"}},
        {"half.bpl",
         [](const fs::path& p) { CutShort(p, fs::file_size(kLibDir + "/quorventa.bpl") / 2); },
         {"Damaged package module", "is damaged or cut short"}},
        {"folder.bpl", [](const fs::path& p) { fs::create_directory(p); }, {"is a folder, not a regular file"}},
        {"fifo.bpl",
         [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
         {"is a FIFO (named pipe), not a regular file"}},
    };
    return cases;
}

TEST_F(ModuleLoaderTest, BrokenPackageFilesAreRefusedAndNothingChanges)
{
    for (const TBrokenPackage& broken : BrokenPackages()) {
        SCOPED_TRACE(broken.File);
        const fs::path path = temp_ / broken.File;
        broken.Make(path);
        std::vector<std::string> reason = broken.Reason;
        // Each refusal must also say which file it is about, so the path is added to the parts of
        // every case.
        reason.push_back(path.string());
        EXPECT_TRUE(Mentions(LoadError(path.string()), reason));
        // Packages taken in on the way count too: orphan.bpl lists VCL35 ahead of the one that is
        // missing, and it must not stay behind.
        EXPECT_TRUE(Loaded().empty());
    }
    EXPECT_TRUE(Mentions(LoadError((temp_ / "absent.bpl").string()), {"absent.bpl", "not found"}));
}

// A fixture that opens as a package but fails later in the load. Name goes through Fixture to
// become its path.
struct TFailingPackage {
    const char* Name;
    std::vector<std::string> Reason;
    // What ran before the load was undone.
    Events Ran;
};

TEST_F(ModuleLoaderTest, FailuresWhileLoadingUndoEverythingDone)
{
    // The events show how far each load came. noentry and selfish fail before any entry runs. A
    // module that refuses to attach is not detached. In failinit the second unit fails, so only
    // the first is finalized. needsmissing brings probe up completely before its other requirement
    // fails, so probe goes through a full cycle.
    const std::vector<TFailingPackage> cases = {
        {"noentry", {"has no entry 'Finalize'"}, {}},
        {"refuses", {"Entry routine", "refused to attach"}, {"refuses: attach"}},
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
        // SetUp clears the list once per test, not once per case.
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
    // Drops the three events of probe's own load, so that the list stays empty only if the failed
    // load neither initialized nor finalized it.
    probeEvents.clear();
    EXPECT_TRUE(Mentions(LoadError(Fixture("needsmissing")), {"NOSUCH42"}));
    // The failed load requires probe as well; whatever it added to the counts must be gone again.
    EXPECT_EQ(Loaded(), (std::vector<std::string>{"vcl35.bpl 1", "probe.bpl 1"}));
    EXPECT_TRUE(probeEvents.empty());
    Packages::UnloadPackage(probe);
}

// Asks the dynamic linker and not the loader, whose list could be empty while the module is still
// in memory. Only file names are compared, so a copy from any folder counts.
bool IsMapped(const std::string& fileName)
{
    struct TSearch {
        const std::string& FileName;
        bool Found = false;
    } search{fileName};
    // The callback is a C function pointer and cannot capture, so the search travels through the
    // data pointer. Returning 0 keeps the walk going over all modules.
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
    // The package must contain at least one unit, or the index falls below zero. The name is
    // returned as a string of its own and so outlives the module.
    const Packages::TUnitTable& units = Packages::GetPackageUnits(module);
    return units.Units[units.Count - 1].Name;
}

// Replaces the file whole, as an installer does: the old one may still be open.
void Replace(const fs::path& path, const Bytes& bytes)
{
    // Writing into the old file would change the pages of a process that still maps it; the rename
    // puts a new file under the name. The .new file is in the same folder because a rename cannot
    // cross file systems.
    WriteFile(path.string() + ".new", bytes);
    fs::rename(path.string() + ".new", path);
}

TEST_F(ModuleLoaderTest, AnUnloadedModuleIsGoneSoItsFileCanBeReplacedAndLoadedAnewOrFromElsewhere)
{
    const fs::path first = temp_ / "first";
    const fs::path second = temp_ / "second";
    fs::create_directories(first);
    fs::create_directories(second);
    const Bytes original = ReadFile(kLibDir + "/quorventa.bpl");
    WriteFile(first / "quorventa.bpl", original);
    Packages::HMODULE module = Packages::LoadPackage((first / "quorventa.bpl").string());
    EXPECT_EQ(LastUnitName(module), "Ledscroller");
    Packages::UnloadPackage(module);
    // If the old module stayed mapped, the next load of this path could be answered with it and
    // the replaced file would go unnoticed.
    EXPECT_FALSE(IsMapped("quorventa.bpl"));

    // The unit's name stands in for the code: the new file's is what the loaded module holds.
    Bytes rebuilt = original;
    // The length of 12 takes in the closing NUL, so only text that ends there matches. The new
    // name is also 11 letters long, so nothing in the module moves.
    const std::string unitName("Ledscroller\0", 12);
    // Changes every occurrence: copy_n returns the place after the 11 letters written, and the
    // next search starts there.
    for (auto at = rebuilt.begin();
         (at = std::search(at, rebuilt.end(), unitName.begin(), unitName.end())) != rebuilt.end();)
        at = std::copy_n("Ledscrollex", 11, at);
    Replace(first / "quorventa.bpl", rebuilt);
    module = Packages::LoadPackage((first / "quorventa.bpl").string());
    EXPECT_EQ(LastUnitName(module), "Ledscrollex");
    Packages::UnloadPackage(module);

    // The same file name from another folder is accepted this time, because the first module is no
    // longer loaded.
    WriteFile(second / "quorventa.bpl", original);
    module = Packages::LoadPackage((second / "quorventa.bpl").string());
    EXPECT_EQ(LastUnitName(module), "Ledscroller");
    Packages::UnloadPackage(module);
    EXPECT_FALSE(IsMapped("quorventa.bpl"));
}

TEST_F(ModuleLoaderTest, PackageFilesAreReadWithoutLoadingThem)
{
    const Packages::TPackageFile file = Packages::ReadPackageFile(kLibDir + "/quorventa.bpl");
    EXPECT_EQ(file.Description, "Quorventa Components Collection");
    EXPECT_EQ(file.Info.Requires, (std::vector<std::string>{"VCL35", "INET35"}));
    // Stops the test if the count is wrong, since the next lines index into the list.
    ASSERT_EQ(file.Info.Contains.size(), 8u);
    EXPECT_EQ(file.Info.Contains[1].Name, "Windows");
    EXPECT_EQ(file.Info.Contains[1].Flags, Packages::ufWeaklyPackaged);
    EXPECT_TRUE(Loaded().empty());
}

}  // namespace
