// Bitmaps: sizing, transparency, copying, and their BMP and PNG files.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <tuple>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <quorventa/Graphics.hpp>

#include "Golden.hpp"

namespace {

using QvTest::PixelsOf;

using Graphics::TBitmap;
using Graphics::TColor;
using QvTest::PaintArt;
using QvTest::PixelArt;
using testing::HasSubstr;
using testing::ThrowsMessage;

// Everything a failed operation must leave as it was.
struct TBitmapState {
    int Width;
    int Height;
    std::string Art;
    bool Transparent;
    Graphics::TTransparentMode Mode;
    TColor TransparentColor;
    // Compares member by member, so a field added here joins every before-and-after check,
    // provided StateOf fills it.
    friend bool operator==(const TBitmapState&, const TBitmapState&) = default;
};

// Reads through the public getters. In automatic mode the transparent colour is derived from the
// pixels, so it may differ between two pictures with equal settings.
TBitmapState StateOf(TBitmap& picture)
{
    return {picture.GetWidth(),       picture.GetHeight(),          PixelArt(picture),
            picture.GetTransparent(), picture.GetTransparentMode(), picture.GetTransparentColor()};
}

// "RG" with a fixed transparent colour: a picture whose every setting a failure could disturb.
void PaintSample(TBitmap& picture)
{
    // The art also sets the size, here 2 x 1, which is why a later SetWidth(-1) is reported as "-1
    // x 1".
    PaintArt(picture, "RG\n");
    picture.SetTransparent(true);
    // Setting the colour also switches the mode to tmFixed. Blue does not occur in the art, so a
    // fall back to the automatic bottom-left pixel would show as red.
    picture.SetTransparentColor(Graphics::clBlue);
}

TEST(BitmapTest, ANewBitmapIsEmptyOpaqueAndItsCanvasHasAWhiteBrushAndTheDefaultFont)
{
    TBitmap picture;
    // Automatic mode takes the bottom-left pixel; an empty picture has none, so the answer is
    // clNone.
    EXPECT_EQ(StateOf(picture), (TBitmapState{0, 0, "", false, Graphics::tmAuto, Graphics::clNone}));
    EXPECT_TRUE(picture.GetEmpty());
    Graphics::TCanvas* canvas = picture.GetCanvas();
    EXPECT_EQ(canvas->GetBrush()->GetColor(), Graphics::clWhite);
    EXPECT_EQ(canvas->GetBrush()->GetStyle(), Graphics::bsSolid);
    EXPECT_EQ(canvas->GetFont()->GetName(), "Sans");
    EXPECT_EQ(canvas->GetFont()->GetHeight(), -11);
    EXPECT_EQ(canvas->GetClipRect(), Classes::Rect(0, 0, 0, 0));
}

TEST(BitmapTest, ResizingKeepsTheObjectAndTheOverlapAndNewPixelsReadWhite)
{
    TBitmap picture;
    Graphics::TCanvas* canvas = picture.GetCanvas();
    picture.SetWidth(3);
    // One side alone gives no pixels: 3 x 0 is still empty, though the width is remembered.
    EXPECT_TRUE(picture.GetEmpty());
    picture.SetHeight(2);
    EXPECT_EQ(PixelArt(picture), "...\n...\n");
    canvas->GetBrush()->SetColor(Graphics::clRed);
    canvas->FillRect(Classes::Rect(0, 0, 3, 2));
    // Growing from 3 x 2 to 4 x 3 keeps the red 3 x 2 overlap; the new column and the new row read
    // white.
    picture.SetSize(4, 3);
    EXPECT_EQ(PixelArt(picture), "RRR.\nRRR.\n....\n");
    picture.SetWidth(2);
    EXPECT_EQ(PixelArt(picture), "RR\nRR\n..\n");
    // A height of 0 drops the pixels but not the width. When the height returns to 1, the row is
    // white rather than the earlier red.
    picture.SetHeight(0);
    EXPECT_TRUE(picture.GetEmpty());
    EXPECT_EQ(picture.GetWidth(), 2);
    picture.SetHeight(1);
    EXPECT_EQ(PixelArt(picture), "..\n");
    // Callers may hold the canvas pointer across resizes: it stays the same object, and its clip
    // rectangle follows the new size.
    EXPECT_EQ(picture.GetCanvas(), canvas);
    EXPECT_EQ(canvas->GetClipRect(), Classes::Rect(0, 0, 2, 1));
}

TEST(BitmapTest, ANegativeSizeRaisesNamingItAndChangesNothing)
{
    TBitmap picture;
    PaintSample(picture);
    const TBitmapState before = StateOf(picture);
    // SetWidth leaves the height alone, so the error names the requested width with the sample's
    // height of 1.
    EXPECT_THAT([&] { picture.SetWidth(-1); }, ThrowsMessage<Sysutils::EInvalidGraphic>(HasSubstr("-1 x 1")));
    EXPECT_THAT([&] { picture.SetSize(3, -7); }, ThrowsMessage<Sysutils::EInvalidGraphic>(HasSubstr("3 x -7")));
    EXPECT_EQ(StateOf(picture), before);
}

TEST(BitmapTest, ASizeBeyondTheLimitsRaisesOutOfResourcesNamingItAndChangesNothing)
{
    TBitmap picture;
    PaintSample(picture);
    const TBitmapState before = StateOf(picture);
    // Two limits apply: the side and the total. At 4 bytes a pixel, 1024 MiB is 268435456 pixels.
    // 16777216 x 17 has a permitted side but 285212672 pixels, so it fails on the total; 65536 x
    // 65536 is 2^32 pixels, which would wrap to 0 in 32-bit arithmetic and look tiny. The last
    // case, multiplied by 4 bytes, passes even the signed 64-bit range.
    const struct {
        int Width, Height;
        const char* Text;
    } cases[] = {
        {Graphics::MaxBitmapSide + 1, 1,
         "16777217 x 1 pixels (the largest has 16777216 pixels a side, 1024 MiB in all)"},
        {1, Graphics::MaxBitmapSide + 1, "1 x 16777217"},
        {65536, 65536, "65536 x 65536"},
        {Graphics::MaxBitmapSide, 17, "16777216 x 17"},
        {INT32_MAX, INT32_MAX, "2147483647 x 2147483647"},
    };
    for (const auto& c : cases)
        EXPECT_THAT([&] { picture.SetSize(c.Width, c.Height); },
                    ThrowsMessage<Sysutils::EOutOfResources>(HasSubstr(c.Text)));
    EXPECT_EQ(StateOf(picture), before);
}

// Growing past the storage, shrinking within it and shrinking below half of it: every time the
// size is the new one and each of its pixels can be drawn and read back.
TEST(BitmapTest, ResizingWithoutKeepingPixelsGivesTheNewSizeAndKeepsTheCanvas)
{
    TBitmap picture;
    PaintSample(picture);
    Graphics::TCanvas* canvas = picture.GetCanvas();
    canvas->GetBrush()->SetColor(Graphics::clLime);
    // The sample starts at 2 x 1, so 3 x 2 has to grow. 4 x 0 has no pixels but keeps its width,
    // and 2 x 3 then needs storage again after the empty step.
    for (const auto& [width, height, art] :
         {std::tuple{3, 2, "GGG\nGGG\n"}, std::tuple{2, 2, "GG\nGG\n"}, std::tuple{1, 1, "G\n"}, std::tuple{4, 0, ""},
          std::tuple{2, 3, "GG\nGG\nGG\n"}}) {
        picture.SetSizeDiscardingPixels(width, height);
        EXPECT_EQ(picture.GetWidth(), width);
        EXPECT_EQ(picture.GetHeight(), height);
        EXPECT_EQ(canvas->GetClipRect(), Classes::Rect(0, 0, width, height));
        // What the pixels hold after such a resize is not checked, so all of them are painted
        // before they are read. The clip rectangle doubles as the area to fill, which also proves
        // that drawing reaches the new edges.
        canvas->FillRect(canvas->GetClipRect());
        EXPECT_EQ(PixelArt(picture), art);
    }
    EXPECT_EQ(picture.GetCanvas(), canvas);
    EXPECT_TRUE(picture.GetTransparent()) << "the transparency settings stay";
    EXPECT_EQ(picture.GetTransparentColor(), Graphics::clBlue);
}

TEST(BitmapTest, ResizingWithoutKeepingPixelsRefusesWhatSetSizeRefusesAndChangesNothing)
{
    TBitmap picture;
    PaintSample(picture);
    const TBitmapState before = StateOf(picture);
    // The refusal has to come before the old pixels are let go; otherwise the state comparison at
    // the end would find the sample gone.
    EXPECT_THAT([&] { picture.SetSizeDiscardingPixels(-1, 4); },
                ThrowsMessage<Sysutils::EInvalidGraphic>(HasSubstr("-1 x 4")));
    EXPECT_THAT(
        [&] { picture.SetSizeDiscardingPixels(Graphics::MaxBitmapSide + 1, 1); },
        ThrowsMessage<Sysutils::EOutOfResources>(HasSubstr(std::to_string(Graphics::MaxBitmapSide + 1) + " x 1")));
    EXPECT_THAT([&] { picture.SetSizeDiscardingPixels(INT32_MAX, INT32_MAX); },
                ThrowsMessage<Sysutils::EOutOfResources>(HasSubstr("2147483647 x 2147483647")));
    EXPECT_EQ(StateOf(picture), before);
}

// A long ticker's strip: far wider than 65 536 pixels, a few rows high.
TEST(BitmapTest, AStripWiderThanSixteenBitsFits)
{
    // 1048576 pixels a row. Two rows take 8 MiB, far below the limit on the total, so the width is
    // what is being tried.
    constexpr int Width = 1 << 20;
    TBitmap strip;
    strip.SetSize(Width, 2);
    // The very last pixel of the storage: a row offset or column cut to 16 bits would land
    // elsewhere. Scan lines and GetPixel use the same colour layout, so the value comes back
    // unchanged.
    strip.ScanLine(1)[Width - 1] = 0x123456;
    EXPECT_EQ(strip.GetWidth(), Width);
    EXPECT_EQ(strip.GetCanvas()->GetPixel(Width - 1, 1), 0x123456);
    EXPECT_EQ(strip.GetCanvas()->GetPixel(0, 0), Graphics::clWhite);
}

TEST(BitmapTest, TheTransparentColourIsTheBottomLeftPixelOrTheFixedOne)
{
    TBitmap picture;
    PaintArt(picture, "RG\nBy\n");
    // The bottom row is "By", so its left pixel, blue, is the automatic choice.
    EXPECT_EQ(picture.GetTransparentColor(), Graphics::clBlue);
    picture.SetTransparentColor(Graphics::clBtnFace);
    EXPECT_EQ(picture.GetTransparentMode(), Graphics::tmFixed);
    // The system colour comes back as it was set, not resolved to RGB.
    EXPECT_EQ(picture.GetTransparentColor(), Graphics::clBtnFace);
    // The value is rejected before anything is stored, so the earlier fixed colour survives.
    EXPECT_THROW(picture.SetTransparentColor(static_cast<TColor>(0x80000019)), Sysutils::EConvertError);
    EXPECT_EQ(picture.GetTransparentColor(), Graphics::clBtnFace);
    // Returning to automatic mode reads the pixel again, so the fixed colour no longer counts.
    picture.SetTransparentMode(Graphics::tmAuto);
    EXPECT_EQ(picture.GetTransparentColor(), Graphics::clBlue);
}

TEST(BitmapTest, AssignCopiesPixelsSizeAndTransparencyIntoItsOwnBuffer)
{
    TBitmap source;
    PaintSample(source);
    TBitmap copy;
    // Starts larger than the source, so a copy that kept its own size would show up in the state.
    copy.SetSize(5, 5);
    copy.Assign(&source);
    EXPECT_EQ(StateOf(copy), StateOf(source));
    // Changes both a pixel and a setting of the source after the copy; shared storage would turn
    // the copy's first pixel black.
    source.GetCanvas()->SetPixel(0, 0, Graphics::clBlack);
    source.SetTransparent(false);
    EXPECT_EQ(StateOf(copy), (TBitmapState{2, 1, "RG\n", true, Graphics::tmFixed, Graphics::clBlue}));
}

TEST(BitmapTest, AssignFromNothingOrAnotherKindRaisesAndChangesNothing)
{
    TBitmap picture;
    PaintSample(picture);
    const TBitmapState before = StateOf(picture);
    EXPECT_THAT([&] { picture.Assign(nullptr); },
                ThrowsMessage<Sysutils::EConvertError>(HasSubstr("Cannot assign a nil to a TBitmap")));
    // A font can be passed where a bitmap's source is expected, so the mismatch is found at run
    // time and raised as a conversion error.
    Graphics::TFont font;
    EXPECT_THROW(picture.Assign(&font), Sysutils::EConvertError);
    EXPECT_EQ(StateOf(picture), before);
}

TEST(BitmapTest, ScanLinesOutsideTheRowsRaise)
{
    TBitmap picture;
    PaintArt(picture, "RG\nBy\n");
    EXPECT_EQ(picture.ScanLine(1)[1], static_cast<std::uint32_t>(Graphics::clYellow));
    EXPECT_THROW(picture.ScanLine(-1), Sysutils::ERangeError);
    EXPECT_THROW(picture.ScanLine(2), Sysutils::ERangeError);
    // With no columns there are no pixels to point at, so even row 0 is refused although the
    // height is still 2.
    picture.SetWidth(0);
    EXPECT_THROW(picture.ScanLine(0), Sysutils::ERangeError);
}

// A hand-made BMP file: rows in file order, unpadded; the builder pads them and lays out the headers.
struct TBmpFile {
    int Width;
    // Positive means that the first row in the file is the bottom one; negative means top-down.
    int Height;
    unsigned BitCount;
    std::vector<std::vector<std::uint8_t>> Rows;
    // Entries are ordinary TColor values with red in the low byte; Build turns them into the
    // file's blue-first order.
    std::vector<TColor> Palette = {};
    std::uint32_t Compression = 0;
    std::vector<std::uint32_t> Masks = {};  // red, green, blue
    // 40 is the basic header, 108 the V4 header and 124 the V5 header. The two larger ones have
    // room for the masks inside.
    std::uint32_t HeaderSize = 40;
    // 0 writes the real palette size; another value lets the header claim more entries than the
    // file holds.
    std::uint32_t ColorsUsed = 0;
};

// Writes the low byte first, as BMP requires: 70000, which is 0x11170, becomes 70 11 01 00. The
// range must already lie inside the string, and count must not exceed 4, since a 32-bit value
// cannot be shifted further.
void Put(std::string& bytes, std::size_t offset, std::uint32_t value, int count)
{
    for (int i = 0; i < count; ++i) bytes[offset + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
}

// Lays the file out as a 14-byte file header, info header, masks, palette and pixel rows. It does
// not check the description, so a test can build contradictory files on purpose.
std::string Build(const TBmpFile& file)
{
    // Masks follow the basic header as 12 extra bytes; in the larger headers they are part of the
    // header. Both places begin at offset 54, so the loop below serves either.
    const std::size_t masksAfterHeader = file.HeaderSize == 40 && !file.Masks.empty() ? 12 : 0;
    // With the basic header and two palette entries this is 14 + 40 + 0 + 8 = 62; with a V4 header
    // and no palette, 14 + 108 = 122.
    const std::size_t pixelOffset = 14 + file.HeaderSize + masksAfterHeader + 4 * file.Palette.size();
    std::string bytes(pixelOffset, '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    Put(bytes, 10, static_cast<std::uint32_t>(pixelOffset), 4);
    Put(bytes, 14, file.HeaderSize, 4);
    // The cast keeps the two's complement bits, so a negative size reaches the file as a signed
    // field would hold it.
    Put(bytes, 18, static_cast<std::uint32_t>(file.Width), 4);
    Put(bytes, 22, static_cast<std::uint32_t>(file.Height), 4);
    Put(bytes, 26, 1, 2);
    Put(bytes, 28, file.BitCount, 2);
    Put(bytes, 30, file.Compression, 4);
    Put(bytes, 46, file.ColorsUsed ? file.ColorsUsed : static_cast<std::uint32_t>(file.Palette.size()), 4);
    for (std::size_t i = 0; i < file.Masks.size(); ++i) Put(bytes, 54 + 4 * i, file.Masks[i], 4);
    for (std::size_t i = 0; i < file.Palette.size(); ++i) {
        const auto rgb = static_cast<std::uint32_t>(file.Palette[i]);
        // Counts back from the pixels, so the palette ends exactly where they begin, whatever
        // precedes it. Red and blue swap places: clYellow, 0x00FFFF, becomes 0xFFFF00 and is
        // written as 00 FF FF 00.
        Put(bytes, pixelOffset - 4 * (file.Palette.size() - i), (rgb & 0xFF) << 16 | (rgb & 0xFF00) | rgb >> 16, 4);
    }
    for (const auto& row : file.Rows) {
        bytes.append(row.begin(), row.end());
        // Rows fill up to a multiple of 4 bytes: 9 bytes get 3 more. The outer remainder gives a
        // row of 8 bytes 0 instead of 4.
        bytes.append((4 - row.size() % 4) % 4, '\0');
    }
    // The file size is known only after the rows have been appended.
    Put(bytes, 2, static_cast<std::uint32_t>(bytes.size()), 4);
    return bytes;
}

void Load(TBitmap& picture, const std::string& bytes)
{
    std::istringstream stream(bytes);
    picture.LoadFromStream(stream);
}

using Graphics::clAqua;
using Graphics::clBlack;
using Graphics::clBlue;
using Graphics::clFuchsia;
using Graphics::clLime;
using Graphics::clRed;
using Graphics::clWhite;
using Graphics::clYellow;

struct TReadCase {
    const char* Name;
    TBmpFile File;
    // One letter per pixel, top row first, whatever the row order in the file.
    const char* Expected;
};

class BmpReadTest : public testing::TestWithParam<TReadCase> {};

TEST_P(BmpReadTest, ReadsEveryPixel)
{
    TBitmap picture;
    Load(picture, Build(GetParam().File));
    EXPECT_EQ(PixelArt(picture), GetParam().Expected);
}

// In the one-bit case 0xC0 starts with bits 110 and is the first row in the file, so it is the
// bottom one, "..k"; 0x40 starts with 010 and gives "k.k" above it. The eight-bit palette has
// three entries, so index 200 reads black. The 16-bit bytes E0 03 form 0x03E0, all five green
// bits, which must widen to full green. In the V5 case the masks put red in the low byte, the
// reverse of the usual order, so ignoring them would swap red and blue.
INSTANTIATE_TEST_SUITE_P(
    Cases, BmpReadTest,
    testing::Values(
        TReadCase{"OneBitBottomUp", {3, 2, 1, {{0xC0}, {0x40}}, {clBlack, clWhite}}, "k.k\n..k\n"},
        TReadCase{"FourBitTopDown", {3, -2, 4, {{0x01, 0x20}, {0x22, 0x00}}, {clRed, clLime, clBlue}}, "RGB\nBBR\n"},
        TReadCase{"EightBitShortPaletteIndexBeyondItReadsBlack",
                  {2, 2, 8, {{2, 200}, {1, 1}}, {clYellow, clAqua, clFuchsia}},
                  "aa\nmk\n"},
        TReadCase{"SixteenBitFiveFiveFive", {2, 1, 16, {{0xE0, 0x03, 0xFF, 0x7F}}}, "G.\n"},
        TReadCase{
            "SixteenBitFields565", {2, 1, 16, {{0x00, 0xF8, 0x1F, 0x00}}, {}, 3, {0xF800, 0x07E0, 0x001F}}, "RB\n"},
        TReadCase{"TwentyFourBitPaddedRowsV4Header",
                  {3, 2, 24, {{0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 255, 255, 255, 0, 0, 0, 0, 0}}, {}, 0, {}, 108},
                  "yBk\nkkk\n"},
        TReadCase{"ThirtyTwoBitFillerByteIgnored",
                  {2, 2, 32, {{255, 0, 0, 255, 255, 255, 255, 255}, {0, 0, 255, 0, 0, 255, 0, 0}}},
                  "RG\nB.\n"},
        TReadCase{"ThirtyTwoBitFieldsV5HeaderTopDown",
                  {2, -1, 32, {{255, 0, 0, 0, 0, 255, 255, 0}}, {}, 3, {0xFF, 0xFF00, 0xFF0000}, 124},
                  "Ra\n"},
        TReadCase{"ThirtyTwoBitFieldsAfterTheBasicHeader",
                  {1, 1, 32, {{255, 0, 255, 0}}, {}, 3, {0xFF0000, 0xFF00, 0xFF}},
                  "m\n"}),
    [](const auto& test) { return test.param.Name; });

// Red, green and blue in one row: 9 bytes padded to 12 behind 54 bytes of headers, 66 in all. The
// malformed cases cut or patch this file.
std::string ValidTwentyFourBit() { return Build({3, 1, 24, {{0, 0, 255, 0, 255, 0, 255, 0, 0}}}); }

// Works on its own copy, so each case differs from the valid file just in the bytes it names.
// Calls can be nested to change two fields.
std::string Patched(std::string bytes, std::size_t offset, std::uint32_t value, int count = 4)
{
    Put(bytes, offset, value, count);
    return bytes;
}

// A 2 x 1 RGB picture: IHDR at offset 8, IDAT at 33 with its CRC at 54, IEND at 58.
std::string TwoPixelPng()
{
    // The explicit length is needed because the data contains zero bytes; without it the string
    // would end at the first one.
    return std::string(
        "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x02\0\0\0\x01\x08\x02\0\0\0\x7b\x40\xe8\xdd"
        "\0\0\0\rIDATx\x9c\x63\xf8\xcf\0\x04\xff\x01\x07\0\x01\xff\xe2\x23\x9e\x59"
        "\0\0\0\0IEND\xae\x42\x60\x82",
        70);
}

// The picture with an ancillary text chunk after its header whose CRC is 0.
std::string PngWithBadTextChunk() { return TwoPixelPng().insert(33, std::string("\0\0\0\x03tEXta\0b\0\0\0\0", 15)); }

struct TMalformedCase {
    const char* Name;
    std::string Bytes;
    // A part of the expected message, so that a case fails when the file is refused for a
    // different reason than the intended one.
    const char* Reason;
};

class MalformedPictureTest : public testing::TestWithParam<TMalformedCase> {};

TEST_P(MalformedPictureTest, RaisesNamingWhatIsWrongAndLeavesThePictureAsItWas)
{
    TBitmap picture;
    // The target starts with pixels and settings of its own, so a reader that resized or cleared
    // it before finding the error would be noticed.
    PaintSample(picture);
    const TBitmapState before = StateOf(picture);
    EXPECT_THAT([&] { Load(picture, GetParam().Bytes); },
                ThrowsMessage<Sysutils::EInvalidGraphic>(HasSubstr(GetParam().Reason)));
    EXPECT_EQ(StateOf(picture), before);
}

// The huge-height case is 3 x 60000, an allowed size, but its rows need 720000 bytes and the file
// has 12. Eight bits can address 256 colours, so a palette of 300 is too large, while 200 is
// allowed but needs 800 bytes that are not there. The truncated pixel data lacks just one byte,
// which is padding, so padding counts as required data.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedPictureTest,
    testing::Values(
        TMalformedCase{"TruncatedFileHeader", ValidTwentyFourBit().substr(0, 10), "file header truncated"},
        TMalformedCase{"TruncatedInfoHeader", ValidTwentyFourBit().substr(0, 30), "info header truncated"},
        TMalformedCase{"CoreHeader", Patched(ValidTwentyFourBit(), 14, 12), "info header of 12 bytes"},
        TMalformedCase{"OffsetPastTheEnd", Patched(ValidTwentyFourBit(), 10, 1000), "pixel offset 1000 is past"},
        TMalformedCase{"NegativeWidth", Patched(ValidTwentyFourBit(), 18, static_cast<std::uint32_t>(-3)),
                       "size -3 x 1 is invalid"},
        TMalformedCase{"ZeroHeight", Patched(ValidTwentyFourBit(), 22, 0), "size 3 x 0 is invalid"},
        TMalformedCase{"HugeSize", Patched(Patched(ValidTwentyFourBit(), 18, 70000), 22, 70000),
                       "size 70000 x 70000 is beyond"},
        TMalformedCase{"HugeHeightWithLittleData", Patched(ValidTwentyFourBit(), 22, 60000), "pixel data truncated"},
        TMalformedCase{"BitCountSeven", Patched(ValidTwentyFourBit(), 28, 7, 2), "bit count 7"},
        TMalformedCase{"RunLengthCompression", Patched(ValidTwentyFourBit(), 30, 1), "compression 1"},
        TMalformedCase{"BitFieldsOfTwentyFourBits", Patched(ValidTwentyFourBit(), 30, 3), "need 16 or 32"},
        TMalformedCase{"MasksMissing", Build({1, 1, 32, {}, {}, 3}).substr(0, 54), "colour masks truncated"},
        TMalformedCase{"PaletteTooLarge", Build({1, 1, 8, {{0}}, {clRed}, 0, {}, 40, 300}), "palette of 300"},
        TMalformedCase{"PaletteTruncated", Build({1, 1, 8, {{0}}, {clRed}, 0, {}, 40, 200}), "palette truncated"},
        TMalformedCase{"PixelDataTruncated", ValidTwentyFourBit().substr(0, ValidTwentyFourBit().size() - 1),
                       "pixel data truncated"},
        TMalformedCase{"NeitherBmpNorPng", "GIF89a", "neither BMP nor PNG"},
        TMalformedCase{"PngImageDataCrc", Patched(TwoPixelPng(), 54, 0), "the IDAT chunk at offset 33 fails its CRC"},
        TMalformedCase{"PngAncillaryChunkCrc", PngWithBadTextChunk(), "the tEXt chunk at offset 33 fails its CRC"},
        TMalformedCase{"CorruptPng", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDX", 16), "PNG data"},
        // A header claiming 16000 x 16000 pixels, and no image data.
        TMalformedCase{
            "PngSizeWithoutData",
            std::string(
                "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x3e\x80\x00\x00\x3e\x80\x08\x06\x00\x00\x00\x41\x7e\xdf\xde\x00\x00\x00\x08\x49\x44\x41\x54\x78\x9c\x03\x00\x00\x00\x00\x01\x48\x06\x89\xd2\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
                65),
            "too short for 16000 x 16000"}),
    [](const auto& test) { return test.param.Name; });

TEST(BitmapFormatTest, PngFilesOfOtherColourTypesReadAsRgbWithAlphaIgnored)
{
    const std::pair<const char*, const char*> cases[] = {
        {"palette4-2x2.png", "RG\nB.\n"},
        {"gray-alpha8-2x1.png", "k.\n"},
        {"rgb16-2x1.png", "Ra\n"},
        {"gray1-3x1.png", ".k.\n"},
    };
    // A fresh picture for each file, with no alpha background set, so the alpha channel has no
    // influence on the colours.
    for (const auto& [name, art] : cases) {
        TBitmap picture;
        picture.LoadFromFile(std::string(QV_GOLDEN_DIR) + "/graphics/" + name);
        EXPECT_EQ(PixelArt(picture), art) << name;
    }
}

// Opaque red, white at alpha 128, green at alpha 0.
TEST(BitmapFormatTest, PngAlphaIsBlendedOntoTheAlphaBackgroundWhenOneIsSet)
{
    const std::string file = std::string(QV_GOLDEN_DIR) + "/graphics/rgba8-3x1.png";
    // Pixels are written with blue in the high byte. White at alpha 128 over blue keeps blue at
    // 255 and gets 255 * 128 / 255 = 128 in red and green, hence 0xFF8080. Green at alpha 0 leaves
    // just the background, and with clNone it stays green. A system colour is resolved before
    // blending.
    const struct {
        TColor Background;
        std::vector<std::uint32_t> Pixels;
    } cases[] = {
        {Graphics::clNone, {0x0000FF, 0xFFFFFF, 0x00FF00}},
        {Graphics::clBlue, {0x0000FF, 0xFF8080, 0xFF0000}},
        {Graphics::clBlack, {0x0000FF, 0x808080, 0x000000}},
        // clWindow: white.
        {TColor(0x80000005), {0x0000FF, 0xFFFFFF, 0xFFFFFF}},
    };
    for (const auto& each : cases) {
        TBitmap picture;
        // Has to precede the load: the scan line read afterwards already holds the blended
        // colours.
        picture.SetAlphaBackground(each.Background);
        picture.LoadFromFile(file);
        ASSERT_EQ(picture.GetWidth(), 3);
        EXPECT_EQ(std::vector<std::uint32_t>(picture.ScanLine(0), picture.ScanLine(0) + 3), each.Pixels)
            << std::hex << each.Background;
    }
    TBitmap picture;
    EXPECT_THROW(picture.SetAlphaBackground(static_cast<TColor>(0x80000019)), Sysutils::EConvertError);
    // The refused colour was not stored, so loading still ignores alpha.
    EXPECT_EQ(picture.GetAlphaBackground(), Graphics::clNone);
}

// Colours whose three channels all differ, so that a swapped channel shows.
void PaintUneven(TBitmap& picture)
{
    picture.SetSize(3, 2);
    const std::uint32_t colors[] = {0x123456, 0xFEDCBA, 0x000001, 0x010000, 0x808080, 0x7F00FF};
    // Six colours run through two rows of three: i = 4 lands in row 1, column 1. A red and blue
    // swap would turn 0x123456 into 0x563412.
    for (int i = 0; i < 6; ++i) picture.ScanLine(i / 3)[i % 3] = colors[i];
}

TEST(BitmapFormatTest, EveryWrittenFormatReadsBackPixelForPixel)
{
    TBitmap original;
    PaintUneven(original);
    // The writers hold the original by reference. One loader reads back all their output, since it
    // recognises the format from the bytes.
    const std::vector<std::function<void(std::ostream&)>> writers = {
        [&](std::ostream& s) { original.SaveToStream(s); },
        [&](std::ostream& s) { original.SaveToBmpStream(s, 24); },
        [&](std::ostream& s) { original.SaveToPngStream(s); },
    };
    for (std::size_t i = 0; i < writers.size(); ++i) {
        std::ostringstream bytes;
        writers[i](bytes);
        TBitmap copy;
        Load(copy, bytes.str());
        EXPECT_EQ(copy.GetWidth(), 3) << i;
        EXPECT_EQ(PixelsOf(copy), PixelsOf(original)) << i;
    }
    std::ostringstream bmp;
    original.SaveToStream(bmp);
    // Offset 28 holds the BMP bit count, so the default format has 32 bits a pixel; 24 must be
    // asked for, and 16 is refused.
    EXPECT_EQ(bmp.str()[28], 32);
    EXPECT_THAT([&] { original.SaveToBmpStream(bmp, 16); }, ThrowsMessage<Sysutils::EInvalidGraphic>(HasSubstr("16")));
}

TEST(BitmapFormatTest, AnEmptyPictureIsStoredAsNoBytesAndReadBackEmpty)
{
    TBitmap empty;
    // 4 x 0 counts as empty. No bytes are stored, so the width of 4 is lost as well.
    empty.SetWidth(4);
    std::ostringstream bytes;
    empty.SaveToStream(bytes);
    empty.SaveToPngStream(bytes);
    EXPECT_EQ(bytes.str(), "");
    TBitmap picture;
    PaintArt(picture, "RG\n");
    // An empty stream is a valid empty picture, not a truncated file: it clears the target instead
    // of raising.
    Load(picture, "");
    EXPECT_EQ(picture.GetWidth(), 0);
    EXPECT_EQ(picture.GetHeight(), 0);
}

// Gives each test an empty folder of its own, named after the test, so tests of this fixture do
// not see one another's files.
class BitmapFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder_ = std::filesystem::path(testing::TempDir()) /
                  ("bitmap-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that was interrupted may have left files behind, and the tests compare the
        // complete folder listing.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_))
            names.push_back(entry.path().filename().string());
        // Directory iteration has no defined order, so the names are sorted to compare with a
        // fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }
    // The result has the requested length in any case: if the file is shorter or cannot be opened,
    // the rest stays zero bytes and the comparison fails.
    static std::string Head(const std::string& path, std::size_t count)
    {
        std::ifstream file(path, std::ios::binary);
        std::string head(count, '\0');
        file.read(head.data(), static_cast<std::streamsize>(count));
        return head;
    }

    std::filesystem::path folder_;
};

TEST_F(BitmapFileTest, TheNameChoosesPngOrBmpAndTheFileReplacesTheOldOneWhole)
{
    TBitmap original;
    PaintUneven(original);
    // The temporary stream closes at the end of the statement, so the old content is on disk
    // before the picture is saved over it.
    std::ofstream(PathOf("old.bmp")) << "previous content";
    // The upper-case extension must select PNG too.
    original.SaveToFile(PathOf("picture.PNG"));
    original.SaveToFile(PathOf("old.bmp"));
    EXPECT_EQ(Head(PathOf("picture.PNG"), 4), "\x89PNG");
    EXPECT_EQ(Head(PathOf("old.bmp"), 2), "BM");
    // An exact listing: a temporary file left beside the saved pictures would show up here.
    EXPECT_EQ(Files(), (std::vector<std::string>{"old.bmp", "picture.PNG"}));
    for (const char* name : {"picture.PNG", "old.bmp"}) {
        TBitmap copy;
        copy.LoadFromFile(PathOf(name));
        EXPECT_EQ(PixelsOf(copy), PixelsOf(original)) << name;
    }
}

TEST_F(BitmapFileTest, FilesThatCannotBeOpenedRaiseNamingThem)
{
    TBitmap picture;
    PaintSample(picture);
    const TBitmapState before = StateOf(picture);
    const std::string missing = PathOf("missing.bmp");
    EXPECT_THAT([&] { picture.LoadFromFile(missing); }, ThrowsMessage<Sysutils::EFOpenError>(HasSubstr(missing)));
    // The folder does not exist, and saving must not create it; the empty listing at the end
    // confirms this.
    const std::string unreachable = PathOf("no-such-folder/picture.png");
    EXPECT_THAT([&] { picture.SaveToFile(unreachable); }, ThrowsMessage<Sysutils::EWriteError>(HasSubstr(unreachable)));
    EXPECT_EQ(StateOf(picture), before);
    EXPECT_TRUE(Files().empty());
}

TEST_F(BitmapFileTest, AMalformedFileIsNamedInTheError)
{
    // 20 bytes cover the 14-byte file header and 6 bytes of the info header, so reading fails in
    // the latter. The loader puts the path in front of the stream reader's message.
    std::ofstream(PathOf("broken.bmp"), std::ios::binary) << ValidTwentyFourBit().substr(0, 20);
    TBitmap picture;
    EXPECT_THAT([&] { picture.LoadFromFile(PathOf("broken.bmp")); },
                ThrowsMessage<Sysutils::EInvalidGraphic>(HasSubstr(PathOf("broken.bmp") + ": BMP info header")));
}

TEST(BitmapGoldenTest, FillsDrawsAndCopiesComposeAsTheGoldenPicture)
{
    TBitmap sprite;
    PaintArt(sprite, "yRy\nRRR\nyRy\n");
    // The mode is still automatic, so the bottom-left yellow is clear and just the red cross is
    // drawn.
    sprite.SetTransparent(true);
    TBitmap scene;
    scene.SetSize(8, 6);
    Graphics::TCanvas* canvas = scene.GetCanvas();
    canvas->GetBrush()->SetColor(Graphics::clBtnFace);
    canvas->FillRect(Classes::Rect(1, 1, 7, 5));
    // Partly outside: only the lower right 2 x 2 pixels of the sprite fall on the scene. The draw
    // at (6, 4) likewise shows only its upper left 2 x 2.
    canvas->Draw(-1, -1, &sprite);
    canvas->Draw(2, 2, &sprite);
    canvas->Draw(6, 4, &sprite);
    // Copies within one canvas. Source and target are both 3 x 2, so nothing is scaled, and they
    // do not overlap: columns 2 to 4 go to columns 5 to 7.
    canvas->CopyRect(Classes::Rect(5, 0, 8, 2), canvas, Classes::Rect(2, 2, 5, 4));
    EXPECT_TRUE(QvTest::MatchesGolden(scene, "graphics/composed-8x6.png"));
}

}  // namespace

namespace {

// Red opaque, white at alpha 127 (just below one half), green at alpha 128.
std::vector<std::uint32_t> DrawnOverBlue(Graphics::TBitmap& picture)
{
    Graphics::TBitmap board;
    board.SetSize(3, 1);
    // Blue marks the clear pixels: wherever the picture leaves one out, the board shows through.
    for (int x = 0; x < 3; ++x) board.ScanLine(0)[x] = Graphics::clBlue;
    board.GetCanvas()->Draw(0, 0, &picture);
    // Pointers do not convert to pixel values, so the braces select the range constructor, which
    // copies the three pixels before the board is destroyed.
    return {board.ScanLine(0), board.ScanLine(0) + 3};
}

}  // namespace

TEST(BitmapTransparencyTest, PixelsOfAlphaBelowOneHalfAreClearWhenTransparencyIsOn)
{
    using namespace Graphics;
    TBitmap picture;
    picture.LoadFromFile(std::string(QV_GOLDEN_DIR) + "/graphics/rgba8-half-clear-3x1.png");
    EXPECT_EQ(DrawnOverBlue(picture), (std::vector<std::uint32_t>{clRed, clWhite, clLime}));
    picture.SetTransparent(true);
    // Two rules add up. White is clear because alpha 127 is below one half; red is opaque but is
    // the bottom-left pixel, which automatic mode makes clear. Alpha 128 is enough for green to
    // stay.
    EXPECT_EQ(DrawnOverBlue(picture), (std::vector<std::uint32_t>{clBlue, clBlue, clLime}));
    // Fuchsia does not occur in the picture, so clearing by colour drops out and the alpha rule is
    // seen alone.
    picture.SetTransparentColor(clFuchsia);
    EXPECT_EQ(DrawnOverBlue(picture), (std::vector<std::uint32_t>{clRed, clBlue, clLime}));
    TBitmap copy;
    copy.Assign(&picture);
    // Assign must carry over which pixels are clear as well as the colours.
    EXPECT_EQ(DrawnOverBlue(copy), (std::vector<std::uint32_t>{clRed, clBlue, clLime}));
    // Resizing loses the clear marks even though the width returns to 3: white is drawn again
    // while transparency stays on.
    picture.SetWidth(4);
    picture.SetWidth(3);
    EXPECT_EQ(DrawnOverBlue(picture), (std::vector<std::uint32_t>{clRed, clWhite, clLime}));
}

TEST(PixelBudgetTest, AnAllocationBeyondTheBudgetIsRefusedBeforeItIsMade)
{
    Graphics::TBitmap picture;
    // 150 pixels of 4 bytes, 600 bytes. Declared after the picture, so it ends first and the
    // picture's pixels are let go after it.
    const Graphics::TPixelBudget budget(4 * 150);
    picture.SetSize(10, 10);
    // A resize that keeps pixels holds the old and new storage together: 400 + 240 = 640 bytes
    // pass 600, although 10 x 6 alone would fit.
    EXPECT_THAT([&] { picture.SetSize(10, 6); },
                ThrowsMessage<Sysutils::EOutOfResources>(HasSubstr("10 x 6 pixels would pass the 600 bytes")));
    EXPECT_EQ(picture.GetWidth(), 10);
    EXPECT_EQ(picture.GetHeight(), 10);
    {
        // Budgets nest and the outer one keeps counting, so a larger inner budget does not lift
        // its limit.
        const Graphics::TPixelBudget inner(4 * 1000);
        EXPECT_THROW(picture.SetSize(10, 6), Sysutils::EOutOfResources);
    }
    // 400 + 200 bytes is exactly 600: reaching the budget is allowed, passing it is not.
    picture.SetSize(10, 5);
    EXPECT_EQ(picture.GetHeight(), 5);
}

TEST(PixelBudgetTest, PixelsLetGoAreGivenBackToTheBudgetsThatCountedThem)
{
    Graphics::TBitmap picture;
    const Graphics::TPixelBudget budget(4 * 150);
    picture.SetSize(10, 10);
    // Returns the 400 bytes; without that the next size, 480 bytes, would not fit.
    picture.SetSize(0, 0);
    picture.SetSize(10, 12);
    // 576 bytes fit only if the old 480 are given back first, which is possible because their
    // content need not be copied.
    picture.SetSizeDiscardingPixels(12, 12);
    EXPECT_EQ(picture.GetWidth(), 12);
    {
        Graphics::TBitmap other;
        // The budget is shared by the bitmaps: 576 bytes are in use, and 40 more make 616.
        EXPECT_THROW(other.SetSize(1, 10), Sysutils::EOutOfResources);
        picture.SetSize(0, 0);
        // Takes all 600 bytes. They return when this bitmap is destroyed at the end of the block,
        // which lets the first picture take the same amount again.
        other.SetSize(10, 15);
    }
    picture.SetSize(10, 15);
    EXPECT_EQ(picture.GetHeight(), 15);
}
