// Module files whose export names all lead to one long text are refused as damaged, in bounded
// memory, by the ELF reader and the PE reader alike.
#include <filesystem>
#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <quorventa/Packages.hpp>
#include <quorventa/PeFile.hpp>

#include "AddressLimit.hpp"
#include "BrokenPackages.hpp"
#include "HostileModules.hpp"
#include "Programs.hpp"

namespace {

using QvTest::TBoundedRun;
using testing::HasSubstr;

// Names of 64 KiB, 32768 times: 2 GiB asked for by a file of about 1 MB.
constexpr std::size_t NameLength = std::size_t{64} << 10;
constexpr std::size_t NameCount = 32768;
constexpr std::uint64_t Room = std::uint64_t{256} << 20;

TEST(HostileExports, AnElfPackageNamingOneTextOftenIsDamagedAndReadInBoundedMemory)
{
    QV_SKIP_WITHOUT_ADDRESS_LIMIT();
    const QvTest::TScratchFolder folder;
    const std::string path = folder.File("hostile.bpl");
    const std::vector<std::uint8_t> bytes =
        QvTest::ElfNamingOneTextOften(QvTest::LibDir + "/quorventa.bpl", NameLength, NameCount);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const TBoundedRun run = QvTest::RunWithAddressRoom(Room, [&] { Packages::ReadPackageFile(path); });
    EXPECT_EQ(run.Ending, TBoundedRun::Raised);
    EXPECT_THAT(run.Message, HasSubstr("Damaged package module: '" + path + "' is damaged: its names take more"));
}

TEST(HostileExports, APeModuleNamingOneTextOftenIsDamagedAndReadInBoundedMemory)
{
    QV_SKIP_WITHOUT_ADDRESS_LIMIT();
    const TBoundedRun run = QvTest::RunWithAddressRoom(
        Room, [] { Resources::TPeFile(QvTest::PeNamingOneTextOften(NameLength, NameCount), "hostile.bpl").Exports(); });
    EXPECT_EQ(run.Ending, TBoundedRun::Raised);
    EXPECT_THAT(run.Message, HasSubstr("'hostile.bpl' is damaged: its names take more"));
}

// The bound is the file's own size: names that fill a file are read.
TEST(HostileExports, NamesThatTheFileHoldsOnceEachAreRead)
{
    const std::vector<std::uint8_t> module = QvTest::PeNamingOneTextOften(1000, 1);
    EXPECT_EQ(Resources::TPeFile(module, "one.bpl").Exports(), std::vector<std::string>{std::string(1000, 'A')});
}

}  // namespace
