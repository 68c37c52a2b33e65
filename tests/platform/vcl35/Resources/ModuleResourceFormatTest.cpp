// The readers of the module formats (resource directory, PACKAGEINFO, version information) refuse
// malformed bytes with an error naming the fault, and the writers' output reads back as written.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <quorventa/Packages.hpp>
#include <quorventa/ResourceBuilders.hpp>
#include <quorventa/Resources.hpp>

#include "ModuleBytes.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;
using QvTest::TBytes;

// Feeds hand-made bytes to the parsers of resource directories, PACKAGEINFO and version
// information, and runs the output of the matching builders back through them. Malformed input
// goes through RaisesReadError, which passes only if an EReadError names both the fault and
// "here", the source name the tests hand to the parsers; exceptions of other types escape to the
// test. OneResourceDirectory and TwoResourceDirectory lay out small directories whose offsets are
// worked out by hand, so a change of layout means new numbers in the cases that use them.
testing::AssertionResult RaisesReadError(const std::function<void()>& read, const std::string& fault)
{
    try {
        read();
    } catch (const Sysutils::EReadError& error) {
        if (error.Message().find(fault) != std::string::npos && error.Message().find("here") != std::string::npos)
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "'" << error.Message() << "' does not name '" << fault << "' here";
    }
    return testing::AssertionFailure() << "no EReadError for " << fault;
}

// A directory of one RCDATA resource named "AB", language 0, data "xyz", with one field changed.
Bytes OneResourceDirectory(std::size_t field, std::uint32_t value)
{
    // Header 12, entry 20, name at 32 (2 + 2 bytes), data at 36.
    std::vector<std::uint32_t> words = {1, 1, 10, 0x80000000u | 32, 0, 36, 3};
    // The index counts 32-bit words after the 4-byte signature: word 5, the data offset, is at
    // byte 24. The rest stays valid, so the changed field is the only cause of an error.
    words[field] = value;
    TBytes bytes;
    bytes.Text("QVRS");
    for (const std::uint32_t word : words) bytes.U32(word);
    bytes.U16(2).Text("AB").Text("xyz");
    return bytes.Data;
}

// The enumerators are indexes into the words of OneResourceDirectory and must keep their order,
// from VersionField at 0 to SizeField at 6.
enum TField { VersionField, CountField, TypeField, NameField, LanguageField, OffsetField, SizeField };

TEST(ModuleResourceFormatTest, MalformedDirectoriesNameTheirFault)
{
    // The whole directory is 39 bytes long. A name offset of 37 falls on the last two data bytes,
    // 'y' and 'z', which read as the little-endian length 0x7A79, or 31353. A size of 4 at offset
    // 36 passes the end by one byte, and 1000 entries would need 20000 bytes. The high bit in the
    // name field marks the rest as an offset to a string.
    const struct {
        Bytes Input;
        std::string Fault;
    } cases[] = {
        {{}, "signature of 4 bytes reaches beyond the end"},
        {TBytes().Text("QVRX").U32(1).U32(0).Data, "no resource directory signature"},
        {OneResourceDirectory(VersionField, 2), "format version 2 is not 1"},
        {OneResourceDirectory(CountField, 1000), "1000 entries do not fit"},
        {OneResourceDirectory(TypeField, 0), "type id 0 is outside 1 to 65535"},
        {OneResourceDirectory(NameField, 0x80000000u | 500), "offset 500 lies beyond the end"},
        {OneResourceDirectory(NameField, 0x80000000u | 37), "name of 31353 bytes reaches beyond the end"},
        {OneResourceDirectory(LanguageField, 0x10000), "language 65536 is not a 16-bit id"},
        {OneResourceDirectory(SizeField, 4), "resource data of 4 bytes reaches beyond the end"},
        {OneResourceDirectory(OffsetField, 0xFFFFFFF0u), "lies beyond the end"},
    };
    for (const auto& malformed : cases)
        EXPECT_TRUE(
            RaisesReadError([&] { Resources::TResourceDirectory::Parse(malformed.Input, "here"); }, malformed.Fault));
}

TEST(ModuleResourceFormatTest, ANameIsNeverEmptyAndAppearsOnce)
{
    TBytes empty;
    // Seven words after the signature end at byte 32, where the name's length of 0 stands. The
    // data are empty and start at 34, the end of the input, so nothing but the empty name is
    // wrong.
    empty.Text("QVRS").U32(1).U32(1).U32(10).U32(0x80000000u | 32).U32(0).U32(34).U32(0).U16(0);
    EXPECT_TRUE(RaisesReadError([&] { Resources::TResourceDirectory::Parse(empty.Data, "here"); }, "empty string"));
    TBytes twice;
    twice.Text("QVRS").U32(1).U32(2);
    // Two entries end at byte 52, the names take 52 to 55 and 56 to 59, and both empty data start
    // at 60, the end. The names differ only in case, which counts as the same resource, and the
    // error quotes the second spelling.
    for (const std::uint32_t name : {52u, 56u}) twice.U32(10).U32(0x80000000u | name).U32(0).U32(60).U32(0);
    twice.U16(2).Text("AB").U16(2).Text("ab");
    EXPECT_TRUE(RaisesReadError([&] { Resources::TResourceDirectory::Parse(twice.Data, "here"); },
                                "resource RCDATA ab appears twice"));
}

// Two RCDATA resources 1 and 2 whose data start where given, 4 bytes each, in 8 bytes after the
// entries (which end at 52).
Bytes TwoResourceDirectory(std::uint32_t firstData, std::uint32_t secondData)
{
    TBytes bytes;
    bytes.Text("QVRS").U32(1).U32(2);
    // Each entry is five words: type, name, language, data offset and data size.
    bytes.U32(10).U32(1).U32(0).U32(firstData).U32(4);
    bytes.U32(10).U32(2).U32(0).U32(secondData).U32(4);
    bytes.Text("abcdefgh");
    return bytes.Data;
}

TEST(ModuleResourceFormatTest, PiecesThatShareBytesAreRefused)
{
    // Shows that the layout is valid as such: the data take bytes 52 to 55 and 56 to 59, and
    // touching without sharing a byte is allowed.
    EXPECT_NO_THROW(Resources::TResourceDirectory::Parse(TwoResourceDirectory(52, 56), "here"));
    // Data at 54 share bytes 54 and 55 with the first resource, and data at 40 lie inside the
    // second entry. In the last case three data bytes from 33 run into the name string at 32 to
    // 35.
    const struct {
        Bytes Input;
        std::string Fault;
    } cases[] = {
        {TwoResourceDirectory(52, 54), "the data of resource RCDATA 2 overlaps the data of resource RCDATA 1"},
        {TwoResourceDirectory(52, 52), "the data of resource RCDATA 2 overlaps the data of resource RCDATA 1"},
        {TwoResourceDirectory(40, 56), "the data of resource RCDATA 1 overlaps the directory's header and entries"},
        {OneResourceDirectory(OffsetField, 33), "the data of resource RCDATA AB overlaps name string 'AB'"},
    };
    for (const auto& overlapping : cases)
        EXPECT_TRUE(RaisesReadError([&] { Resources::TResourceDirectory::Parse(overlapping.Input, "here"); },
                                    overlapping.Fault));
}

TEST(ModuleResourceFormatTest, WrittenDirectoriesReadBackAndFindNamesIgnoringCase)
{
    const Bytes bytes = Resources::BuildDirectory(
        {{Resources::RT_RCDATA, "Data", 0, {1, 2, 3}}, {"CUSTOM", 7u, 0x0409, {4}}, {"CUSTOM", 7u, 0x0410, {5, 6}}});
    const Resources::TResourceDirectory directory = Resources::TResourceDirectory::Parse(bytes, "here");
    ASSERT_EQ(directory.Items().size(), 3u);
    EXPECT_EQ(directory.Find(Resources::RT_RCDATA, "DATA")->Data, (Bytes{1, 2, 3}));
    EXPECT_EQ(directory.Find("custom", 7u, 0x0410)->Data, (Bytes{5, 6}));
    // Without a language Find still gives a resource when several match, here the 0x0409 one,
    // which was written first.
    EXPECT_EQ(directory.Find("custom", 7u)->Language, 0x0409);
    // The id 7 exists, but only under the type CUSTOM.
    EXPECT_EQ(directory.Find(Resources::RT_RCDATA, 7u), nullptr);
    // The data offset is the fourth word of an entry, hence entry + 12. Its lowest byte is enough
    // for the test, since 256 is a multiple of 4.
    for (std::size_t entry = 12; entry < 12 + 3 * 20; entry += 20)
        EXPECT_EQ(bytes[entry + 12] % 4, 0) << "data of the entry at " << entry << " is not on a 4-byte boundary";
}

TEST(ModuleResourceFormatTest, WritersRefuseWhatTheFormatCannotHold)
{
    // The two names differ only in case, so a reader that ignores case could not tell them apart.
    EXPECT_THROW(Resources::BuildDirectory({{Resources::RT_RCDATA, "A", 0, {}}, {Resources::RT_RCDATA, "a", 0, {}}}),
                 Sysutils::EConvertError);
    // Ids have 16 bits, so 0x10000 is the first that does not fit.
    EXPECT_THROW(Resources::BuildDirectory({{Resources::RT_RCDATA, 0x10000u, 0, {}}}), Sysutils::EConvertError);
    // The two bytes after "caf" are one UTF-8 letter outside ASCII, which is refused rather than
    // converted.
    EXPECT_THROW(Resources::Utf16Text("caf\xC3\xA9"), Sysutils::EConvertError);
    EXPECT_THROW(Packages::BuildPackageInfo({Packages::pfPackageModule, {"../VCL35"}, {}}), Sysutils::EConvertError);
}

TEST(ModuleResourceFormatTest, MalformedPackageInfoNamesItsFault)
{
    // Leaves out both the NUL after the name and the contains count, so a case that needs the NUL
    // has to bring it in the name.
    const auto info = [](std::uint32_t requiredCount, const std::string& name) {
        return TBytes().U32(0x40000001).U32(requiredCount).U8(0).Text(name).Data;
    };
    // A count of 0xFFFFFFFF is read as signed, which is why the message says -1. The name '../x'
    // is built with length 5 to keep its NUL; otherwise the missing NUL would be reported instead
    // of the bad name. The last case is complete after its three words, so the single byte 7 is
    // left over.
    const struct {
        Bytes Input;
        std::string Fault;
    } cases[] = {
        {{1, 0, 0}, "flags of 4 bytes reaches beyond the end"},
        {info(0xFFFFFFFF, ""), "requires count -1 does not fit"},
        {info(1, "VCL35"), "required package name has no terminating NUL"},
        {info(1, std::string("../x\0", 5)), "required package name '../x' is not an identifier"},
        {TBytes().U32(0x40000001).U32(0).U32(0).U8(7).Data, "1 bytes follow the contains list"},
    };
    for (const auto& malformed : cases)
        EXPECT_TRUE(RaisesReadError([&] { Packages::ParsePackageInfo(malformed.Input, "here"); }, malformed.Fault));
}

TEST(ModuleResourceFormatTest, WrittenPackageInfoReadsBack)
{
    // The two flags are combined to show that the whole flags word survives, not just one bit.
    const Packages::TPackageDefinition written{Packages::pfPackageModule | Packages::pfRunOnly,
                                               {"VCL35"},
                                               {{Packages::ufWeaklyPackaged, "Windows"}, {0, "Probe_2"}}};
    const Packages::TPackageInfo read = Packages::ParsePackageInfo(Packages::BuildPackageInfo(written), "here");
    EXPECT_EQ(read.Flags, written.Flags);
    EXPECT_EQ(read.Requires, (std::vector<std::string>{"VCL35"}));
    ASSERT_EQ(read.Contains.size(), 2u);
    EXPECT_EQ(read.Contains[0].Flags, Packages::ufWeaklyPackaged);
    EXPECT_EQ(read.Contains[1].Name, "Probe_2");
}

TEST(ModuleResourceFormatTest, VersionInformationReadsBackWithItsStringsInOrder)
{
    Resources::TVersionDefinition written;
    written.FileVersion = {1, 2, 3, 4};
    written.ProductVersion = {5, 6, 7, 8};
    written.FileOS = 4;
    // InternalName has an empty value on purpose: it must come back as a string that is present
    // but empty, and in second place.
    written.StringTables = {{"040904E4", {{"CompanyName", "Acme"}, {"InternalName", ""}}}};
    written.Translations = {{0x0409, 0x04E4}};
    const Resources::TVersionInfo read = Resources::ParseVersionInfo(Resources::BuildVersionInfo(written), "here");
    EXPECT_EQ(Resources::VersionText(read.FileVersion), "1.2.3.4");
    EXPECT_EQ(Resources::VersionText(read.ProductVersion), "5.6.7.8");
    EXPECT_EQ(read.FileOS, 4u);
    ASSERT_EQ(read.StringTables.size(), 1u);
    EXPECT_EQ(read.StringTables[0].Name, "040904E4");
    EXPECT_EQ(read.StringTables[0].Strings,
              (std::vector<std::pair<std::string, std::string>>{{"CompanyName", "Acme"}, {"InternalName", ""}}));
    EXPECT_EQ(read.Translations, written.Translations);
}

TEST(ModuleResourceFormatTest, MalformedVersionInformationNamesItsFault)
{
    // The first key is as long as the right one and differs only in its last letter, so the text
    // has to be compared and not just the length. A value of 52 bytes cannot lie in a block of 40.
    // The last block is 10 bytes, three 16-bit fields and two letters, so it ends before any NUL.
    const struct {
        Bytes Input;
        std::string Fault;
    } cases[] = {
        {TBytes().Block(40, 0, 0, u"VS_VERSION_INFX").Data, "not 'VS_VERSION_INFO'"},
        {TBytes().Block(200, 0, 0, u"VS_VERSION_INFO").Data, "block length 200 does not fit"},
        {TBytes().Block(40, 52, 0, u"VS_VERSION_INFO").Data, "value of 52 bytes of 'VS_VERSION_INFO' overruns"},
        {TBytes().U16(10).U16(0).U16(0).U16('V').U16('S').Data, "version key has no terminating NUL"},
    };
    for (const auto& malformed : cases)
        EXPECT_TRUE(RaisesReadError([&] { Resources::ParseVersionInfo(malformed.Input, "here"); }, malformed.Fault));
}

TEST(ModuleResourceFormatTest, TypesAndNamesAsText)
{
    // Known type names are matched without regard to case and give an id, digits give that id, and
    // other text stays a name.
    EXPECT_EQ(Resources::TypeFromText("rcdata").Id, Resources::RT_RCDATA);
    EXPECT_EQ(Resources::TypeFromText("16").Id, 16u);
    EXPECT_EQ(Resources::TypeFromText("PACKAGEINFO").Name, "PACKAGEINFO");
    EXPECT_EQ(Resources::TypeText(Resources::RT_GROUP_ICON), "GROUP_ICON");
    // An id without a known name is written as its number.
    EXPECT_EQ(Resources::TypeText(99u), "99");
    // Numeric ids run from 1 to 65535, so 0 and 65536 are just outside. The longest number does
    // not fit in 32 bits either, and must be refused rather than wrapped into range.
    for (const char* bad : {"", "0", "65536", "123456789012"})
        EXPECT_THROW(Resources::NameFromText(bad), Sysutils::EConvertError) << bad;
    // UTF-16 text takes two bytes a unit, so the third byte has no partner.
    EXPECT_TRUE(RaisesReadError([] { Resources::ReadUtf16Text(Bytes{'A', 0, 'B'}, "here"); }, "3 bytes is odd"));
}

}  // namespace
