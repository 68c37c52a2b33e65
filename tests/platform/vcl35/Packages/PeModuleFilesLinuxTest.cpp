// On Linux a PE module file is read as an ELF one is: its resources, and as a package with the
// loader's own reasons for refusing it.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <quorventa/Packages.hpp>
#include <quorventa/Resources.hpp>

#include "Programs.hpp"
#include "TinyPe.hpp"

namespace {

namespace Pe = QvTest::TinyPe;

// Writes small PE files made by TinyPe into a scratch folder and reads them by path, first as
// plain resources and then as packages. The unchanged module has readable resources but is no
// package; the other cases each change one thing in it, and the EPackageError must name both the
// reason and the file.
std::string Text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(PeModuleFilesTest, TheResourceReaderTellsAPeModuleByItsFirstBytes)
{
    const QvTest::TScratchFolder folder;
    const std::string path = folder.Write("tiny.bpl", Text(Pe::Module()));
    const std::optional<Resources::TResourceDirectory> directory = Resources::ReadModuleResources(path);
    ASSERT_TRUE(directory);
    const Resources::TResource* resource = directory->Find(Resources::RT_RCDATA, "ab");
    // Fatal if it fails, because the next line dereferences the pointer.
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(Text(resource->Data), "xyz");
    EXPECT_EQ(Resources::ModuleResourcesPlace(path), "resource section .rsrc");
    // Four bytes are enough here: the section name is chosen by the file's signature, so the rest
    // of an ELF file is not needed.
    EXPECT_EQ(Resources::ModuleResourcesPlace(folder.Write("elf.bpl", "\177ELF")), "resource section .qvrsrc");
}

TEST(PeModuleFilesTest, APeFileThatIsNoPackageIsRefusedForTheLoadersReasons)
{
    const std::vector<std::uint8_t> module = Pe::Module();
    // One byte less than the headers promise is enough to count as cut short.
    std::vector<std::uint8_t> cut = module;
    cut.pop_back();
    // bare.bpl has the address in data directory 2, the resources, set to zero; loop.bpl has its
    // name entry lead back to offset 0, the root; header.bpl loses its PE signature. tiny.bpl is
    // unchanged and fails only for want of PACKAGEINFO.
    const struct {
        const char* File;
        std::vector<std::uint8_t> Bytes;
        std::vector<std::string> Reason;
    } cases[] = {
        {"tiny.bpl", module, {"Not a package module: ", "has no PACKAGEINFO resource"}},
        {"bare.bpl",
         Pe::Poked(module, Pe::DirectoryAt(false, 2), 0),
         {"Not a package module: ", "has no resource section .rsrc"}},
        {"loop.bpl",
         Pe::Poked(module, Pe::SectionStart + Pe::NameEntry + 4, Pe::Subdirectory),
         {"Unreadable package resources: resources of ", "the tree loops"}},
        {"cut.bpl", cut, {"Damaged package module: ", "is damaged or cut short"}},
        {"header.bpl", Pe::Poked(module, Pe::PeHeader, 0), {"Not a package module: ", "is not a PE module"}},
    };
    const QvTest::TScratchFolder folder;
    for (const auto& broken : cases) {
        SCOPED_TRACE(broken.File);
        const std::string path = folder.Write(broken.File, Text(broken.Bytes));
        try {
            Packages::ReadPackageFile(path);
            // Reached only when the call above did not throw.
            ADD_FAILURE() << "read without an error";
        } catch (const Sysutils::EPackageError& error) {
            for (const std::string& part : broken.Reason)
                EXPECT_NE(error.Message().find(part), std::string::npos) << error.Message();
            EXPECT_NE(error.Message().find(path), std::string::npos) << error.Message();
        }
    }
}

}  // namespace
