// qvpkg and qvdesign on a package whose export names all lead to one long text: one line saying
// the package is damaged, status 2, in bounded memory.
#include <algorithm>
#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "HostileModules.hpp"
#include "Programs.hpp"

namespace {

using testing::HasSubstr;

// 3 GiB of address space is less than the 4 GiB of names, so a tool that tried to hold them all
// could not get the memory.
constexpr QvTest::TProgramLimits Limits{.Seconds = 60, .AddressSpaceBytes = std::uint64_t{3} << 30};
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Sanitizers keep memory of their own beside the program's, hence 1 GiB here against 128 MiB in a
// plain build.
constexpr std::uint64_t PeakMemoryLimit = std::uint64_t{1} << 30;
#else
constexpr std::uint64_t PeakMemoryLimit = std::uint64_t{128} << 20;
#endif

// Names of 64 KiB, 65536 times: 4 GiB asked for by a file of about 2 MB.
std::string WriteHostilePackage(const QvTest::TScratchFolder& folder)
{
    const std::string path = folder.File("hostile.bpl");
    const std::vector<std::uint8_t> bytes =
        QvTest::ElfNamingOneTextOften(QV_LIB_DIR "/quorventa.bpl", std::size_t{64} << 10, 65536);
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before a tool opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path;
}

void ExpectRefusedAsDamaged(const QvTest::TProgramRun& run, const std::string& path)
{
    EXPECT_EQ(run.ExitCode, 2) << run.Errors;
    // The message has to end its line and be the only one.
    EXPECT_EQ(std::count(run.Errors.begin(), run.Errors.end(), '\n'), 1) << run.Errors;
    EXPECT_THAT(run.Errors, HasSubstr("Damaged package module: '" + path + "' is damaged: its names take more"));
    EXPECT_LT(run.PeakMemoryBytes, PeakMemoryLimit);
}

TEST(HostileExports, QvpkgRefusesThePackageAsDamaged)
{
    const QvTest::TScratchFolder folder;
    const std::string path = WriteHostilePackage(folder);
    // Both commands read the same file; the trace tells which of them failed.
    for (const char* command : {"info", "exports"}) {
        SCOPED_TRACE(command);
        ExpectRefusedAsDamaged(QvTest::RunProgram(QV_QVPKG, {command, path}, folder.Path(), "", Limits), path);
    }
}

TEST(HostileExports, QvdesignRefusesThePackageInAPackageFolderAsDamaged)
{
    const QvTest::TScratchFolder folder;
    const std::string path = WriteHostilePackage(folder);
    // The script gives the bare name, so the package has to be found through --package-folder, yet
    // the refusal must still quote its full path.
    const std::string script = folder.Write("script.txt", "load-package hostile\n");
    ExpectRefusedAsDamaged(
        QvTest::RunProgram(QV_QVDESIGN_COMMAND, {"--package-folder", folder.Path()}, folder.Path(), script, Limits),
        path);
}

}  // namespace
