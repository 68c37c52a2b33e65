/*
 * Compares pictures with golden files and turns pictures into text or pixel lists and back.
 * MatchesGolden leaves the actual picture in the output folder whenever it fails, and PaintArt
 * uses the same legend as the short PixelArt, so art painted by one reads back the same through
 * the other.
 */
#include "Golden.hpp"

#include <filesystem>

namespace QvTest {

namespace {

std::string Describe(Graphics::TBitmap& picture)
{
    return std::to_string(picture.GetWidth()) + "x" + std::to_string(picture.GetHeight());
}

void WriteActual(Graphics::TBitmap& actual, const std::string& goldenName)
{
    const std::filesystem::path path = std::filesystem::path(QV_OUTPUT_DIR) / goldenName;
    // The golden name may hold subfolders, which the output folder need not have yet.
    std::filesystem::create_directories(path.parent_path());
    actual.SaveToFile(path.string());
}

// Paired with LegendColors by position: 'R' at index 2 stands for clRed at index 2. Extend both
// together and in the same order.
const std::string LegendChars = ".kRGByam";
const std::vector<Graphics::TColor> LegendColors = {Graphics::clWhite, Graphics::clBlack,  Graphics::clRed,
                                                    Graphics::clLime,  Graphics::clBlue,   Graphics::clYellow,
                                                    Graphics::clAqua,  Graphics::clFuchsia};

}  // namespace

testing::AssertionResult MatchesGolden(Graphics::TBitmap& actual, const std::string& goldenName)
{
    const std::filesystem::path goldenPath = std::filesystem::path(QV_GOLDEN_DIR) / goldenName;
    if (!std::filesystem::exists(goldenPath)) {
        WriteActual(actual, goldenName);
        return testing::AssertionFailure()
               << "no golden picture " << goldenPath << "; actual written to " << QV_OUTPUT_DIR << "/" << goldenName;
    }
    Graphics::TBitmap golden;
    golden.LoadFromFile(goldenPath.string());
    // Checked before the pixels, because the loops below run over the golden size and would read
    // outside a smaller actual picture.
    if (golden.GetWidth() != actual.GetWidth() || golden.GetHeight() != actual.GetHeight()) {
        WriteActual(actual, goldenName);
        return testing::AssertionFailure()
               << goldenName << ": size " << Describe(actual) << ", golden " << Describe(golden);
    }
    for (int y = 0; y < golden.GetHeight(); ++y)
        for (int x = 0; x < golden.GetWidth(); ++x)
            if (golden.ScanLine(y)[x] != actual.ScanLine(y)[x]) {
                WriteActual(actual, goldenName);
                return testing::AssertionFailure() << goldenName << ": first difference at (" << x << ", " << y
                                                   << "); actual written to " << QV_OUTPUT_DIR;
            }
    return testing::AssertionSuccess();
}

std::string PixelArt(Graphics::TBitmap& picture, const std::string& legendChars,
                     const std::vector<Graphics::TColor>& legendColors)
{
    std::string art;
    for (int y = 0; y < picture.GetHeight(); ++y) {
        for (int x = 0; x < picture.GetWidth(); ++x) {
            const auto pixel = static_cast<Graphics::TColor>(picture.ScanLine(y)[x]);
            char symbol = '?';
            // Stops at the shorter of the two lists. A colour listed twice shows the later
            // character, as the search does not end at a match.
            for (std::size_t i = 0; i < legendColors.size() && i < legendChars.size(); ++i)
                if (legendColors[i] == pixel) symbol = legendChars[i];
            art += symbol;
        }
        art += '\n';
    }
    return art;
}

std::string PixelArt(Graphics::TBitmap& picture) { return PixelArt(picture, LegendChars, LegendColors); }

void PaintArt(Graphics::TBitmap& picture, const std::string& art)
{
    std::vector<std::string> rows;
    // A row counts only once its '\n' is found, so text after the last one is ignored: "R.\nkk"
    // gives the single row "R.".
    for (std::size_t start = 0, end; (end = art.find('\n', start)) != std::string::npos; start = end + 1)
        rows.push_back(art.substr(start, end - start));
    // The first row sets the width. A shorter row further down makes at() throw, and a longer one
    // is cut off.
    picture.SetSize(rows.empty() ? 0 : static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    // A character outside the legend throws as well: find gives npos, which LegendColors.at
    // refuses.
    for (int y = 0; y < picture.GetHeight(); ++y)
        for (int x = 0; x < picture.GetWidth(); ++x)
            picture.ScanLine(y)[x] =
                static_cast<std::uint32_t>(LegendColors.at(LegendChars.find(rows[y].at(static_cast<std::size_t>(x)))));
}

std::vector<std::uint32_t> PixelsOf(const Graphics::TBitmap& picture)
{
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < picture.GetHeight(); ++y)
        pixels.insert(pixels.end(), picture.ScanLine(y), picture.ScanLine(y) + picture.GetWidth());
    return pixels;
}

std::vector<std::uint32_t> PixelsOfFile(const std::string& fileName)
{
    Graphics::TBitmap picture;
    picture.LoadFromFile(fileName);
    // The leading width tells a 2 by 3 picture from a 3 by 2 one with the same pixels in sequence.
    std::vector<std::uint32_t> pixels{static_cast<std::uint32_t>(picture.GetWidth())};
    const std::vector<std::uint32_t> rows = PixelsOf(picture);
    pixels.insert(pixels.end(), rows.begin(), rows.end());
    return pixels;
}

}  // namespace QvTest
