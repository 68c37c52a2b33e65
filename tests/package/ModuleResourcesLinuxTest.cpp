// Where the ELF build of quorventa.bpl keeps its resources: a section of its own that starts with
// the directory's header.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <quorventa/Elffile.hpp>

namespace {

using Bytes = std::vector<std::uint8_t>;

const std::string Module = QV_LIB_DIR "/quorventa.bpl";

TEST(ModuleResourcesLinuxTest, SectionStartsWithTheDirectoryHeader)
{
    const auto section = Elffile::TElfFile(Module).ReadSection(".qvrsrc");
    ASSERT_TRUE(section.has_value());
    const Bytes header(section->begin(), section->begin() + 12);
    EXPECT_EQ(header, (Bytes{'Q', 'V', 'R', 'S', 1, 0, 0, 0, 6, 0, 0, 0}));
}

}  // namespace
