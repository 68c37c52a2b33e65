// A module file gets one verdict on every target: read by path, as the loader and qvpkg read it,
// it is refused or accepted as the project's own PE reader decides on its bytes, however forgiving
// the system's loader would be.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <quorventa/Packages.hpp>
#include <quorventa/PeFile.hpp>
#include <quorventa/Resources.hpp>

#include "Programs.hpp"
#include "TinyPe.hpp"

namespace {

namespace Pe = QvTest::TinyPe;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t Tree(std::size_t offset) { return Pe::SectionStart + offset; }

std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// What the project's reader says of the bytes; empty when it accepts them.
std::string ReadersVerdict(const Bytes& module, const std::string& path)
{
    try {
        Resources::TPeFile(module, path).Resources();
        return {};
    } catch (const Sysutils::EReadError& error) {
        return error.Message();
    }
}

// Trees the system's loader maps and enumerates, but which loop, overlap or say one thing in
// their counts and another in their entries.
const struct {
    const char* File;
    Bytes Module;
} Forgiven[] = {
    {"loop.bpl", Pe::Poked(Pe::Module(), Tree(Pe::NameEntry + 4), Pe::Subdirectory | 0)},
    {"overlap.bpl", Pe::Poked(Pe::Module(), Tree(Pe::NameEntry + 4), Pe::Subdirectory | 24)},
    {"empty-name.bpl", Pe::Poked(Pe::Module(), Tree(Pe::NameString), 0, 2)},
    {"type-0.bpl", Pe::Poked(Pe::Module(), Tree(Pe::RootEntry), 0)},
    {"id-counted-as-named.bpl", Pe::Poked(Pe::Module(), Tree(Pe::RootNamedCount), 1, 2)},
    {"named-language.bpl",
     Pe::Poked(Pe::Module(), Tree(Pe::LanguageEntry), Pe::Subdirectory | static_cast<std::uint32_t>(Pe::NameString))},
    {"data-over-the-tree.bpl", Pe::Poked(Pe::Module(), Tree(Pe::DataEntry), Pe::SectionRva + 8)},
};

TEST(ModuleVerdictTest, AForgivingLoadersTreesAreRefusedAsTheReaderRefusesThem)
{
    const QvTest::TScratchFolder folder;
    for (const auto& broken : Forgiven) {
        SCOPED_TRACE(broken.File);
        const std::string path = folder.Write(broken.File, Text(broken.Module));
        const std::string verdict = ReadersVerdict(broken.Module, path);
        ASSERT_FALSE(verdict.empty());
        try {
            Resources::ReadModuleResources(path);
            ADD_FAILURE() << "read without an error";
        } catch (const Sysutils::EReadError& error) {
            EXPECT_EQ(error.Message(), verdict);
        }
        try {
            Packages::ReadPackageFile(path);
            ADD_FAILURE() << "read without an error";
        } catch (const Sysutils::EPackageError& error) {
            EXPECT_NE(error.Message().find("Unreadable package resources: " + verdict), std::string::npos)
                << error.Message();
        }
    }
}

TEST(ModuleVerdictTest, AnAcceptedModuleListsTheReadersResources)
{
    const QvTest::TScratchFolder folder;
    const std::string path = folder.Write("tiny.bpl", Text(Pe::Module()));
    const std::optional<Resources::TResourceDirectory> directory = Resources::ReadModuleResources(path);
    ASSERT_TRUE(directory);
    ASSERT_EQ(directory->Items().size(), 1u);
    EXPECT_EQ(directory->Items()[0].Name.Name, "AB");
    EXPECT_EQ(Text(directory->Items()[0].Data), "xyz");
}

}  // namespace
