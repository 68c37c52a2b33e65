// The project's own PE reader: a tiny hand-made module reads back as laid out, as PE32 and PE32+,
// and each way of breaking it gives one error naming the file and the fault.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <quorventa/PeFile.hpp>

#include "TinyPe.hpp"

namespace {

namespace Pe = QvTest::TinyPe;
using Bytes = std::vector<std::uint8_t>;
using Pe::Poked;

// Hands module bytes straight to TPeFile and checks what Resources() and Exports() make of them;
// no file is opened, and Path only supplies the name the errors quote. The broken modules come
// from BrokenModules(), mostly as copies of the valid tiny module with one field changed by Poked
// or the end cut off by CutTo. A fault may show in the constructor or in either of the two calls,
// so the last test makes all three inside one try block.
const std::string Path = "tiny.bpl";

TEST(PeFileTest, ReadsTheResourceTreeAndTheExportNames)
{
    // The optional header of PE32+ is longer and places its data directories elsewhere, so both
    // forms have to lead to the same tree and the same names.
    for (const bool plus : {false, true}) {
        SCOPED_TRACE(plus ? "PE32+" : "PE32");
        const Resources::TPeFile module(Pe::Module(plus), Path);
        const std::optional<Resources::TResourceDirectory> directory = module.Resources();
        ASSERT_TRUE(directory);
        ASSERT_EQ(directory->Items().size(), 1u);
        const Resources::TResource& resource = directory->Items()[0];
        EXPECT_EQ(resource.Type.Id, Resources::RT_RCDATA);
        EXPECT_EQ(resource.Name.Name, "AB");
        EXPECT_EQ(resource.Language, 0);
        EXPECT_EQ(resource.Data, (Bytes{'x', 'y', 'z'}));
        EXPECT_EQ(module.Exports(), (std::vector<std::string>{"Initialize", "Finalize"}));
    }
}

TEST(PeFileTest, AModuleWithoutTablesHasNoResourcesAndNoExports)
{
    // Sets the addresses of data directories 0, the exports, and 2, the resources, to zero. That
    // means the table is absent, which is no error: Resources() gives an empty optional and
    // Exports() an empty list.
    const Bytes bare = Poked(Poked(Pe::Module(), Pe::DirectoryAt(false, 0), 0), Pe::DirectoryAt(false, 2), 0);
    const Resources::TPeFile module(bare, Path);
    EXPECT_FALSE(module.Resources());
    EXPECT_TRUE(module.Exports().empty());
}

// A file offset in the tree, which is the section's start.
constexpr std::size_t Tree(std::size_t offset) { return Pe::SectionStart + offset; }

Bytes CutTo(std::size_t size)
{
    Bytes module = Pe::Module();
    module.resize(size);
    return module;
}

// The tiny module whose root directory counts two type entries, both RCDATA.
Bytes TwoRcdataTypes()
{
    Bytes module = Poked(Pe::Module(), Tree(Pe::RootIdCount), 2, 2);
    // Eight bytes are one whole directory entry, id and offset. The copy lands on the start of the
    // name directory, which follows the root's only entry, so the duplicate has to be noticed
    // before that directory is read.
    std::copy_n(module.begin() + Tree(Pe::RootEntry), 8, module.begin() + Tree(Pe::RootEntry + 8));
    return module;
}

// One way of breaking the module, with the error it must give.
struct TBroken {
    const char* Case;
    Bytes Module;
    // Only a part of the message; the cases leave out what comes before or after it where that
    // adds nothing.
    std::string Fault;
    // Selects the exception expected: EDamagedFile when the headers promise more bytes than the
    // file holds, a plain EReadError for the other faults.
    bool Damaged = false;
};

std::vector<TBroken> BrokenModules()
{
    // Poked returns a changed copy, so each case starts from the same intact module.
    const Bytes module = Pe::Module();
    // The false asks for the PE32 positions, which is the form Module() has here; with true the
    // wrong bytes would be changed.
    const std::size_t resources = Pe::DirectoryAt(false, 2);
    const std::size_t exports = Pe::DirectoryAt(false, 0);
    // Offsets in these messages count from the start of the file, as with the PE signature at 64.
    const std::string notPe = "'tiny.bpl' is not a PE module: ";
    // Offsets in these messages count from the start of the tree, which is 192 bytes long. The
    // root is at 0 and the name directory at 24, so a name entry leading to 0 makes a loop and one
    // leading to 24 makes an overlap. A name length counts UTF-16 units: 0xFFFF of them are 131070
    // bytes.
    const std::string tree = "resources of 'tiny.bpl': ";
    // Export names are numbered from 0, so name 1 is "Finalize". It starts at byte 183 of the
    // section, RVA 0x10B7, and its NUL is byte 191, the last one; with an 'x' there the name runs
    // out of the section.
    const std::string table = "'tiny.bpl' has an export table ";
    // The promised sizes follow from the layout. The section table starts at 88 + 224 = 312, and
    // 65535 headers of 40 bytes take it to 2621712. Section bytes start at 512, so 0x10000 of them
    // end at 66048. A symbol table at 0x3FE, or 1022, needs 4 more bytes and ends at 1026, two
    // past the file's 1024.
    return {
        {"empty", {}, notPe + "DOS header of 64 bytes reaches beyond the end at offset 0"},
        {"no MZ", Poked(module, 0, 'Z' | 'M' << 8, 2), notPe + "no DOS signature 'MZ' at offset 0"},
        {"PE header past the end", Poked(module, Pe::PeHeaderOffset, 5000),
         notPe + "offset 5000 lies beyond the end (1024 bytes)"},
        {"no PE signature", Poked(module, Pe::PeHeader, 'P' | 'X' << 8), notPe + "no PE signature at offset 64"},
        {"COFF header cut", CutTo(Pe::PeHeader + 10), notPe + "time stamp of 4 bytes reaches beyond the end"},
        {"optional header cut", CutTo(Pe::Optional + 20),
         notPe + "optional header of 224 bytes reaches beyond the end at offset 88"},
        {"unknown optional header", Poked(module, Pe::Optional, 0x107, 2),
         notPe + "optional header magic 0x107 is neither PE32's 0x10B nor PE32+'s 0x20B"},
        {"short optional header", Poked(module, Pe::OptionalSize, 64, 2),
         notPe + "optional header of 64 bytes is too short for a PE32 one"},
        {"huge data directory count", Poked(module, Pe::DirectoryCountAt(false), 1000),
         notPe + "1000 data directories do not fit in the optional header of 224 bytes"},
        {"huge section count", Poked(module, Pe::SectionCount, 0xFFFF, 2),
         "'tiny.bpl' is damaged or cut short: its headers promise 2621712 bytes, the file holds 1024", true},
        {"section past the end", Poked(module, Pe::SectionTable(false) + 16, 0x10000),
         "its headers promise 66048 bytes, the file holds 1024", true},
        {"cut short", CutTo(Pe::FileBytes - 1), "its headers promise 1024 bytes, the file holds 1023", true},
        {"symbols past the end", Poked(module, Pe::SymbolTable, 0x3FE),
         "its headers promise 1026 bytes, the file holds 1024", true},
        {"tree outside every section", Poked(module, resources, 0x9000),
         tree + "the directory at RVA 0x9000 lies outside every section's bytes in the file"},
        {"huge entry count", Poked(module, Tree(Pe::RootIdCount), 0xFFFF, 2),
         tree + "65535 entries of the type directory reach beyond the end at offset 16"},
        {"loop to the root", Poked(module, Tree(Pe::NameEntry + 4), Pe::Subdirectory | 0),
         tree + "the language directory is reached a second time: the tree loops at offset 0"},
        {"overlapping directories", Poked(module, Tree(Pe::NameEntry + 4), Pe::Subdirectory | 24),
         tree + "the language directory overlaps the name directory at offset 40"},
        {"directory out of bounds", Poked(module, Tree(Pe::RootEntry + 4), Pe::Subdirectory | 5000),
         tree + "offset 5000 lies beyond the end (192 bytes)"},
        {"name past the end", Poked(module, Tree(Pe::NameString), 0xFFFF, 2),
         tree + "name of 131070 bytes reaches beyond the end at offset 98"},
        {"name out of bounds", Poked(module, Tree(Pe::NameEntry), Pe::Subdirectory | 4000),
         tree + "offset 4000 lies beyond the end (192 bytes)"},
        {"empty name", Poked(module, Tree(Pe::NameString), 0, 2), tree + "the name entry's name is empty at offset 98"},
        {"data outside every section", Poked(module, Tree(Pe::DataEntry), 0x8000),
         tree + "the data of resource RCDATA AB language 0 (3 bytes at RVA 0x8000) lies outside every section's "
                "bytes in the file at offset 104"},
        {"data beyond its section", Poked(module, Tree(Pe::DataEntry + 4), 0xFFFFFFFF),
         tree + "the data of resource RCDATA AB language 0 (4294967295 bytes at RVA 0x1078) lies outside"},
        {"data over the tree", Poked(module, Tree(Pe::DataEntry), Pe::SectionRva + 8),
         tree + "the data of resource RCDATA AB language 0 overlaps the type directory at offset 104"},
        {"type leads to data", Poked(module, Tree(Pe::RootEntry + 4), Pe::DataEntry),
         tree + "type RCDATA leads to a data entry, not to a name directory at offset 24"},
        {"language leads to a directory", Poked(module, Tree(Pe::LanguageEntry + 4), Pe::Subdirectory | 0),
         tree + "language 0 leads to a directory, not to a data entry at offset 88"},
        {"named language", Poked(module, Tree(Pe::LanguageEntry), Pe::Subdirectory | Pe::NameString),
         tree + "language entry is counted among the numbered ones but holds a name at offset 84"},
        {"id counted as named", Poked(module, Tree(Pe::RootNamedCount), 1, 2),
         tree + "type entry is counted among the named ones but holds an id at offset 20"},
        {"type id 0", Poked(module, Tree(Pe::RootEntry), 0), tree + "type id 0 is outside 1 to 65535 at offset 20"},
        {"type twice", TwoRcdataTypes(), tree + "type RCDATA appears twice in its directory at offset 32"},
        {"export table outside every section", Poked(module, exports, 0x7000),
         table + "at RVA 0x7000 outside every section's bytes in the file"},
        {"huge export name count", Poked(module, Tree(Pe::ExportTable + 24), 0x40000000),
         table + "whose 1073741824 names lie outside every section's bytes in the file"},
        {"export name outside", Poked(module, Tree(Pe::ExportNames + 4), 0x5000),
         table + "whose name 1 at RVA 0x5000 does not end inside a section's bytes in the file"},
        {"export name without NUL", Poked(module, Tree(191), 'x', 1),
         table + "whose name 1 at RVA 0x10B7 does not end inside a section's bytes in the file"},
    };
}

TEST(PeFileTest, MalformedModulesGiveOneErrorNamingTheFileAndTheFault)
{
    for (const TBroken& broken : BrokenModules()) {
        SCOPED_TRACE(broken.Case);
        try {
            const Resources::TPeFile module(broken.Module, Path);
            // The results are dropped, since the calls are made only for the errors they raise.
            // Resources come first, so a case about exports needs an intact tree to get as far as
            // Exports().
            module.Resources();
            module.Exports();
            ADD_FAILURE() << "read without an error";
        } catch (const Sysutils::EDamagedFile& error) {
            EXPECT_TRUE(broken.Damaged) << error.Message();
            EXPECT_NE(error.Message().find(broken.Fault), std::string::npos) << error.Message();
        } catch (const Sysutils::EReadError& error) {
            // The right words in the wrong kind of exception still fail the case.
            EXPECT_FALSE(broken.Damaged) << error.Message();
            EXPECT_NE(error.Message().find(broken.Fault), std::string::npos) << error.Message();
        }
    }
}

}  // namespace
