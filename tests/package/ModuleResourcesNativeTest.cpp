// The resources of the built quorventa.bpl, read back from the file and compared with bytes
// written out here from the package's tables.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include <quorventa/Resources.hpp>

#include "ModuleBytes.hpp"
#include "ModuleFormat.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Resources::TResourceId;

// Reads the resource directory out of the built module and compares it with expectations spelled
// out byte by byte. The fixture reads the directory once and hands out single resources as byte
// vectors. One test fixes the complete list with its sizes, and the others check the contents
// behind those sizes, so a changed resource usually needs both places edited. The icon is also
// unpacked into text rows, so that its picture can be compared by eye.
const std::string Module = QV_LIB_DIR "/quorventa.bpl";
// 0x0410 is 1040 in decimal, the form in which the language appears in the listing test.
constexpr std::uint16_t Italian = 0x0410;

class ModuleResourcesTest : public testing::Test {
protected:
    static const Resources::TResourceDirectory& Directory()
    {
        // A function-local static: the file is read at the first call and the tests that follow in
        // the same process share the result.
        static const Resources::TResourceDirectory directory = *Resources::ReadModuleResources(Module);
        return directory;
    }
    static Bytes Data(const TResourceId& type, const TResourceId& name, std::uint16_t language)
    {
        // A resource that is not found gives an empty vector, so the comparison in the calling
        // test fails instead of a null pointer being followed.
        const Resources::TResource* resource = Directory().Find(type, name, language);
        return resource ? resource->Data : Bytes{};
    }
};

TEST_F(ModuleResourcesTest, HoldsExactlyThePackagesResources)
{
    std::vector<std::string> listed;
    // Each resource becomes one line of type, name, language and data size, such as "ICON 1 1040
    // 744".
    for (const Resources::TResource& r : Directory().Items())
        listed.push_back(Resources::TypeText(r.Type) + " " + Resources::NameText(r.Name) + " " +
                         std::to_string(r.Language) + " " + std::to_string(r.Data.size()));
    // The expected lines go through InDirectoryOrder, so they need not be written here in the
    // order the directory keeps. Comparing whole vectors also catches an additional resource.
    EXPECT_EQ(listed, QvTest::InDirectoryOrder(std::vector<std::string>{
                          "RCDATA PACKAGEINFO 0 112", "RCDATA DESCRIPTION 0 64", "RCDATA PACKAGEOPTIONS 0 4",
                          "VERSION 1 1040 748", "ICON 1 1040 744", "GROUP_ICON MAINICON 1040 20"}));
}

TEST_F(ModuleResourcesTest, PackageInfoIsTheTabledRecord)
{
    // Numbers are little-endian and names end in a zero byte. The sizes add up as 4 + 4 for flags
    // and count, 7 + 8 for the two required packages, 4 for the second count, and 10 + 10 + 11 +
    // 11 + 6 + 11 + 12 + 14 for the eight units: 112 bytes.
    const Bytes expected = {
        0x01, 0x00, 0x00, 0x40,                                     // flags
        0x02, 0x00, 0x00, 0x00,                                     // requires count
        0x00, 'V',  'C',  'L',  '3',  '5',  0x00,                   // hash, name
        0x00, 'I',  'N',  'E',  'T',  '3',  '5',  0x00,             //
        0x08, 0x00, 0x00, 0x00,                                     // contains count
        0x00, 0x00, 'S',  'y',  's',  'i',  'n',  'i',  't', 0x00,  // flags, hash, name
        0x0C, 0x00, 'W',  'i',  'n',  'd',  'o',  'w',  's', 0x00,  //
        0x0C, 0x00, 'M',  'e',  's',  's',  'a',  'g',  'e', 's',  0x00, 0x0C, 0x00, 'C',  'o', 'm', 'm',
        'c',  't',  'r',  'l',  0x00, 0x0C, 0x00, 'I',  'm', 'm',  0x00, 0x0C, 0x00, 'W',  'i', 'n', 's',
        'p',  'o',  'o',  'l',  0x00, 0x00, 0x00, 'Q',  'u', 'o',  'r',  'v',  'e',  'n',  't', 'a', 0x00,
        0x00, 0x00, 'L',  'e',  'd',  's',  'c',  'r',  'o', 'l',  'l',  'e',  'r',  0x00,
    };
    // Checks the table above, not the module, so a slip in typing it is told apart from a wrong
    // resource.
    ASSERT_EQ(expected.size(), 112u);
    EXPECT_EQ(Data(Resources::RT_RCDATA, "PACKAGEINFO", 0), expected);
}

TEST_F(ModuleResourcesTest, DescriptionAndOptions)
{
    // The text has 31 characters; with a closing zero that is 32 UTF-16 units, the 64 bytes of the
    // listing test.
    EXPECT_EQ(Data(Resources::RT_RCDATA, "DESCRIPTION", 0),
              QvTest::TBytes().Utf16(u"Quorventa Components Collection").Data);
    EXPECT_EQ(Data(Resources::RT_RCDATA, "PACKAGEOPTIONS", 0), (Bytes{0x30, 0x00, 0x00, 0x00}));
}

TEST_F(ModuleResourcesTest, VersionInformationInTheDesktopLayout)
{
    QvTest::TBytes expected;
    // The arguments are the block's whole length, its value's length, its type and its key. The
    // 748 bytes are 40 for header and padded key, 52 for the thirteen words below, 588 for
    // StringFileInfo and 68 for VarFileInfo.
    expected.Block(748, 52, 0, u"VS_VERSION_INFO");
    for (const std::uint32_t word :
         {0xFEEF04BDu, 0x00010000u, 0x00000001u, 0x0001000Bu, 0x00000001u, 0x0001000Bu, 0x3Fu, 0u, 4u, 1u, 0u, 0u, 0u})
        expected.U32(word);
    expected.Block(588, 0, 1, u"StringFileInfo").Block(552, 0, 1, u"041004E4");
    // A string's length leaves out the padding after it, while the enclosing block counts that
    // padding. FileVersion is 50 bytes but takes up 52; with the 24 bytes of the table's own
    // header and key, the nine strings fill 552.
    expected.String(52, u"CompanyName", u"Quorventa")
        .String(104, u"FileDescription", u"Quorventa Components Collection")
        .String(50, u"FileVersion", u"0.1.1.11")
        .String(34, u"InternalName", u"")
        .String(38, u"LegalCopyright", u"")
        .String(42, u"LegalTrademarks", u"")
        .String(60, u"OriginalFilename", u"quorventa")
        .String(96, u"ProductName", u"Quorventa Components Collection")
        .String(44, u"ProductVersion", u"0.1");
    // The two halves are the language and code page 1252, the same pair that the string table's
    // key spells as 041004E4.
    expected.Block(68, 0, 1, u"VarFileInfo").Block(36, 4, 0, u"Translation").U16(0x0410).U16(0x04E4);
    EXPECT_EQ(Data(Resources::RT_VERSION, 1u, Italian), expected.Data);
}

TEST_F(ModuleResourcesTest, IconDirectoryNamesOne32By32SixteenColourImage)
{
    // A header of 6 bytes and one entry of 14 make the 20 bytes listed. The closing id has to
    // match the ICON resource that holds the image.
    const Bytes expected = {0x00, 0x00, 0x01, 0x00, 0x01, 0x00,              // reserved, icon, one image
                            32,   32,   16,   0,    0x01, 0x00, 0x04, 0x00,  // size, colours, planes, bits
                            0xE8, 0x02, 0x00, 0x00, 0x01, 0x00};             // 744 bytes, image id 1
    EXPECT_EQ(Data(Resources::RT_GROUP_ICON, "MAINICON", Italian), expected);
}

// The image's colour rows as hex digits, top row first, a transparent pixel as '.'.
std::vector<std::string> IconPicture(const Bytes& image)
{
    std::vector<std::string> rows(32);
    for (int y = 0; y < 32; ++y) {
        // Rows are stored bottom up after the 40-byte header and the 64-byte palette, 16 bytes for
        // 32 pixels of 4 bits. The top row, y = 0, therefore starts at 104 + 31 * 16 = 600.
        const std::size_t colours = 40 + 64 + static_cast<std::size_t>(31 - y) * 16;
        // The mask follows the 512 colour bytes with 4 bytes a row, also bottom up: the top row is
        // at 616 + 124 = 740, the last four bytes of the image.
        const std::size_t mask = 40 + 64 + 512 + static_cast<std::size_t>(31 - y) * 4;
        for (int x = 0; x < 32; ++x) {
            const int index = x % 2 == 0 ? image[colours + x / 2] >> 4 : image[colours + x / 2] & 0x0F;
            const bool transparent = (image[mask + x / 8] & (0x80 >> (x % 8))) != 0;
            // A transparent pixel should have colour 0; any other colour under the mask shows as
            // '!', which no expected row contains.
            rows[static_cast<std::size_t>(y)] += transparent ? (index == 0 ? '.' : '!') : "0123456789ABCDEF"[index];
        }
    }
    return rows;
}

TEST_F(ModuleResourcesTest, IconImageIsABitmapWithPaletteColourRowsAndMask)
{
    const Bytes image = Data(Resources::RT_ICON, 1u, Italian);
    // Has to stop the test on a missing or short image, because the code below indexes up to byte
    // 743 unchecked. The size is 40 + 64 + 512 + 128.
    ASSERT_EQ(image.size(), 744u);
    QvTest::TBytes header;
    // The height is given as 64 because it counts 32 colour rows and 32 mask rows; 640 is the size
    // of both together, 512 + 128.
    header.U32(40).U32(32).U32(64).U16(1).U16(4).U32(0).U32(640).U32(0).U32(0).U32(0).U32(0);
    // Blue, green, red, 0: as a little-endian word, 0x00RRGGBB.
    for (const std::uint32_t rgb :
         {0x000000u, 0x800000u, 0x008000u, 0x808000u, 0x000080u, 0x800080u, 0x008080u, 0xC0C0C0u, 0x808080u, 0xFF0000u,
          0x00FF00u, 0xFFFF00u, 0x0000FFu, 0xFF00FFu, 0x00FFFFu, 0xFFFFFFu})
        header.U32(rgb);
    EXPECT_EQ(Bytes(image.begin(), image.begin() + 104), header.Data);
    // The frame with open corners, and the middle rows of the first, second and last LED rows: the Q
    // reads the right way up, left pixels in the high nibbles.
    const std::vector<std::string> picture = IconPicture(image);
    EXPECT_EQ(picture.front(), ".888888888888888888888888888888.");
    EXPECT_EQ(picture[1], "80000000000000000000000000000008");
    EXPECT_EQ(picture[3], "801111009F99009F99009F9900111108");
    EXPECT_EQ(picture[9], "809F99001111001111001111009F9908");
    EXPECT_EQ(picture[27], "801111009F99009F99001111009F9908");
    EXPECT_EQ(picture.back(), ".888888888888888888888888888888.");
}

TEST_F(ModuleResourcesTest, NoBitmapResource)
{
    // The type is tested for being a name first, so Id is compared only where the type is a
    // number.
    for (const Resources::TResource& resource : Directory().Items())
        EXPECT_FALSE(!resource.Type.IsName() && resource.Type.Id == Resources::RT_BITMAP);
}

}  // namespace
