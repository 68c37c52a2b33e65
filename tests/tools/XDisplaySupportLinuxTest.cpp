// The support for tests of desktop programs: programs run in the background, a private X server,
// and windows found, resized, typed into and photographed on it; and the reader of xwd's files.
#include <signal.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <quorventa/Graphics.hpp>
#include <quorventa/Sysutils.hpp>

#include "Golden.hpp"
#include "XDisplay.hpp"
#include "XwdFile.hpp"

namespace QvTest {

namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;
using testing::ThrowsMessage;

// Starts real programs on a private X server, and feeds the xwd reader files built in memory. The
// window tests share one fixture: its server must be up and StartWindow must have filled the
// window's id before a test photographs, resizes or types into it. For the reader, XwdFile turns
// an image description into a well-formed file, Patched and Cut spoil one, and Art turns the
// picture read into letters to compare. The timeout is the upper limit of a wait, not a delay, as
// the waits end as soon as what they look for is there.
constexpr auto WindowTimeout = 10s;

struct TExitCase {
    const char* Name;
    const char* Script;
    int ExitCode;
};

// GoogleTest finds PrintTo by the argument's type and so names the case in a failure instead of
// dumping its bytes.
void PrintTo(const TExitCase& test, std::ostream* out) { *out << test.Name; }

class XDisplayProgramExitTest : public testing::TestWithParam<TExitCase> {};

TEST_P(XDisplayProgramExitTest, WaitGivesTheExitCode)
{
    TXProgram program("", "sh", {"-c", GetParam().Script});
    EXPECT_EQ(program.Wait(WindowTimeout), GetParam().ExitCode);
    EXPECT_FALSE(program.Running());
}

// The shell replaces $$ by its own process number, so in the last two cases it ends itself by a
// signal. Such an end is expected as 128 plus the signal's number, as shells report it: SIGTERM is
// 15 and gives 143, SIGKILL is 9 and gives 137.
INSTANTIATE_TEST_SUITE_P(Programs, XDisplayProgramExitTest,
                         testing::Values(TExitCase{"Exits", "exit 3", 3},
                                         TExitCase{"Terminated", "kill -TERM $$", 128 + SIGTERM},
                                         TExitCase{"Killed", "kill -KILL $$", 128 + SIGKILL}),
                         [](const auto& test) { return test.param.Name; });

TEST(XDisplayProgram, GetsTheDisplayAndOtherwiseTheTestsEnvironment)
{
    // The single quotes are the shell's, so the $ signs of the second and third arguments are
    // expanded by sh from the environment it was given. printf adds no line end, so the output can
    // be compared whole.
    TXProgram program(":42", "sh", {"-c", R"(printf '%s|%s' "$DISPLAY" "$PATH")"});
    ASSERT_EQ(program.Wait(WindowTimeout), 0) << program.Errors();
    EXPECT_EQ(program.Output(), std::string(":42|") + std::getenv("PATH"));
}

TEST(XDisplayProgram, KillEndsAProgramThatWouldRunOnAndReapsIt)
{
    TXProgram program("", "sleep", {"600"});
    // The wait is far shorter than the sleep, so nullopt here stands for a program that is still
    // running, not for a failure.
    EXPECT_EQ(program.Wait(50ms), std::nullopt);
    // Kill reports the end in the same form as Wait: 143 shows that SIGTERM was enough and that no
    // SIGKILL was needed.
    EXPECT_EQ(program.Kill(), 128 + SIGTERM);
    EXPECT_FALSE(program.Running());
}

TEST(XDisplayProgram, AProgramNotOnThePathIsNamedInTheError)
{
    EXPECT_THAT([] { TXProgram("", "qv-no-such-program", {}); },
                ThrowsMessage<std::runtime_error>(HasSubstr("qv-no-such-program")));
}

// Children of the test process, zombies included, with the program name.
int ChildrenNamed(const std::string& name)
{
    // Counts by reading the stat file of every process in /proc. A zombie keeps its entry there
    // until its parent waits for it, so a child that ended but was not reaped is still counted.
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        // Directories of processes have names of digits alone; the rest of /proc is passed over.
        if (entry.path().filename().string().find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        // A process may end between the listing and this read. The line is then empty, no
        // parenthesis is found in it, and the entry is skipped.
        const std::string line(std::istreambuf_iterator<char>(stat), {});
        // The program name stands in parentheses and may hold spaces and parentheses itself, so it
        // runs from the first '(' to the last ')': in "12 (a) b) S 7" the name is "a) b", the
        // state S and the parent 7.
        const std::size_t open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close < open) continue;
        std::istringstream rest(line.substr(close + 1));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        if (parent == getpid() && line.substr(open + 1, close - open - 1) == name) ++count;
    }
    return count;
}

TEST(XDisplayServer, TakesClientsUntilItsObjectEndsAndLeavesNoProcess)
{
    {
        // The inner block ends the server's life before the last count. The program on it is
        // declared later and so is destroyed first, while its display still exists.
        const TXServer server;
        QV_SKIP_WITHOUT_X_SERVER(server);
        EXPECT_THAT(server.Display(), testing::MatchesRegex(":[0-9]+"));
        TXProgram geometry(server.Display(), "xdotool", {"getdisplaygeometry"});
        EXPECT_EQ(geometry.Wait(WindowTimeout), 0) << geometry.Errors();
        EXPECT_EQ(geometry.Output(), "1024 768\n");
        // Shows that the count does find a running server; without it, the zero below would also
        // pass if the name never matched.
        ASSERT_EQ(ChildrenNamed("Xvfb"), 1);
    }
    EXPECT_EQ(ChildrenNamed("Xvfb"), 0);
}

// A window on a fresh server, without a window manager, so that its inside is all the screenshot shows.
class XDisplayTest : public testing::Test {
protected:
    // A skip in SetUp keeps the test's body from running, so the bodies may take the server for
    // granted.
    void SetUp() override { QV_SKIP_WITHOUT_X_SERVER(server_); }

    void StartWindow(const std::string& program, const std::vector<std::string>& arguments, const std::string& name)
    {
        // emplace ends a program started earlier by the same test before it holds the new one.
        program_.emplace(server_.Display(), program, arguments);
        // An empty id means that no such window appeared in time. The program's error output is
        // then the best hint at why.
        window_ = FindWindow(server_.Display(), name, WindowTimeout);
        ASSERT_NE(window_, "") << program << " showed no window named " << name << ": " << program_->Errors();
    }

    // xlogo paints in the plain colours it is given, without shading: one red corner, a blue stroke.
    void StartLogo() { StartWindow("xlogo", {"-geometry", "100x80+0+0", "-bg", "red", "-fg", "blue"}, "xlogo"); }

    // ASSERT macros need a function that returns nothing, so the picture comes back through the
    // parameter. A fatal failure leaves just this helper, which is why callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    void Photograph(Graphics::TBitmap& picture)
    {
        std::string error;
        ASSERT_TRUE(Screenshot(server_.Display(), window_, picture, error)) << error;
    }

    // The server paints the background as the window appears, the program its drawing a little later.
    void PhotographOnceDrawn(Graphics::TBitmap& picture, int x, int y, Graphics::TColor drawn)
    {
        const auto deadline = std::chrono::steady_clock::now() + WindowTimeout;
        // Takes at least one photograph. When the time runs out it returns normally with the last
        // one, and the caller's own checks then report the wrong colour.
        do {
            ASSERT_NO_FATAL_FAILURE(Photograph(picture));
        } while (picture.GetCanvas()->GetPixel(x, y) != drawn && std::chrono::steady_clock::now() < deadline);
    }

    // The order matters: members are destroyed last to first, so the program ends before the
    // server it draws on.
    TXServer server_;
    std::optional<TXProgram> program_;
    std::string window_;
};

TEST_F(XDisplayTest, ScreenshotIsTheInsideOfTheWindowInItsColours)
{
    ASSERT_NO_FATAL_FAILURE(StartLogo());
    Graphics::TBitmap picture;
    // The pixel at 20, 0 lies on the logo's stroke at this size; waiting for it to turn blue tells
    // the finished drawing from the bare red background.
    ASSERT_NO_FATAL_FAILURE(PhotographOnceDrawn(picture, 20, 0, Graphics::clBlue));
    ASSERT_EQ(picture.GetWidth(), 100);
    ASSERT_EQ(picture.GetHeight(), 80);
    EXPECT_EQ(picture.GetCanvas()->GetPixel(0, 0), Graphics::clRed);
    EXPECT_EQ(picture.GetCanvas()->GetPixel(20, 0), Graphics::clBlue);
    EXPECT_EQ(picture.GetCanvas()->GetPixel(99, 79), Graphics::clRed);
}

TEST_F(XDisplayTest, ResizedWindowIsPhotographedAtItsNewSize)
{
    ASSERT_NO_FATAL_FAILURE(StartLogo());
    // The photograph follows without a wait, so the test relies on the new size being in force
    // once ResizeWindow returns true.
    ASSERT_TRUE(ResizeWindow(server_.Display(), window_, 150, 60));
    Graphics::TBitmap picture;
    ASSERT_NO_FATAL_FAILURE(Photograph(picture));
    EXPECT_EQ(picture.GetWidth(), 150);
    EXPECT_EQ(picture.GetHeight(), 60);
    EXPECT_EQ(picture.GetCanvas()->GetPixel(0, 0), Graphics::clRed);
}

TEST_F(XDisplayTest, WindowNamesMatchAsPlainTextRegardlessOfCase)
{
    ASSERT_NO_FATAL_FAILURE(StartLogo());
    EXPECT_EQ(FindWindow(server_.Display(), "XLOGO", WindowTimeout), window_);
    // As a regular expression "x.ogo" would match xlogo. Finding nothing uses up the whole
    // timeout, hence the short one.
    EXPECT_EQ(FindWindow(server_.Display(), "x.ogo", 200ms), "");
}

TEST_F(XDisplayTest, KeysReachTheWindow)
{
    // xev prints every event its window gets, and flushes after each.
    ASSERT_NO_FATAL_FAILURE(StartWindow("xev", {"-geometry", "100x80+0+0"}, "Event Tester"));
    ASSERT_TRUE(SendKeys(server_.Display(), window_, {"a", "Return"}));
    const auto deadline = std::chrono::steady_clock::now() + WindowTimeout;
    // Return is the second key sent, so once it is printed the output for the first is there too.
    // A timeout just ends the loop and leaves the failure to the checks below.
    while (program_->Output().find("Return") == std::string::npos && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    EXPECT_THAT(program_->Output(), HasSubstr("KeyPress event"));
    EXPECT_THAT(program_->Output(), HasSubstr("(keysym 0x61, a)"));
    EXPECT_THAT(program_->Output(), HasSubstr("(keysym 0xff0d, Return)"));
}

// Built from a list because a string literal taken as a C string would stop at the first zero
// byte.
std::string Bytes(std::initializer_list<int> values) { return std::string(values.begin(), values.end()); }

void PutBigEndian(std::string& bytes, std::size_t offset, std::uint32_t value)
{
    // The highest byte goes first: 105 is written as 00 00 00 69 in hexadecimal. The four bytes
    // must already exist, as they are overwritten, not appended.
    for (std::size_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>(value >> (24 - 8 * i));
}

// Header fields by their index in the file's 25.
enum TXwdField {
    HeaderSizeField = 0,
    VersionField = 1,
    FormatField = 2,
    WidthField = 4,
    HeightField = 5,
    ByteOrderField = 7,
    BitsPerPixelField = 11,
    BytesPerLineField = 12,
    VisualClassField = 13,
    RedMaskField = 14,
    ColorCountField = 19
};

// The cases fill this by position, so a new field belongs at the end, with a default. ByteOrder is
// 0 for the least significant byte first and 1 for the most; Pixels must include the padding of
// the rows.
struct TXwdImage {
    std::uint32_t Width, Height, BitsPerPixel, BytesPerLine, ByteOrder;
    std::string Pixels;
    std::array<std::uint32_t, 3> Masks{0xFF0000, 0xFF00, 0xFF};
    std::uint32_t ColorCount = 0;
    std::uint32_t VisualClass = 4;
    // Written as they are; filler when empty.
    std::string Colors = {};
};

std::string XwdFile(const TXwdImage& image)
{
    // The length of 5 takes in the terminating zero, so the header size written below is 100 + 5 =
    // 105.
    const std::string name("shot", 5);
    std::string bytes(100, '\0');
    const std::vector<std::pair<int, std::uint32_t>> fields{
        {HeaderSizeField, static_cast<std::uint32_t>(100 + name.size())},
        {VersionField, 7},
        {FormatField, 2},
        {3, 24},
        {WidthField, image.Width},
        {HeightField, image.Height},
        {ByteOrderField, image.ByteOrder},
        {8, 32},
        {10, 32},
        {BitsPerPixelField, image.BitsPerPixel},
        {BytesPerLineField, image.BytesPerLine},
        {VisualClassField, image.VisualClass},
        {RedMaskField, image.Masks[0]},
        {15, image.Masks[1]},
        {16, image.Masks[2]},
        {17, 8},
        {18, 256},
        {ColorCountField, image.ColorCount},
        {20, image.Width},
        {21, image.Height}};
    // A field's index times four is its place in the file: the width, field 4, fills bytes 16 to
    // 19.
    for (const auto& [field, value] : fields) PutBigEndian(bytes, 4 * static_cast<std::size_t>(field), value);
    // A colour entry takes 12 bytes. The filler is not zero, so a reader that took the colours for
    // pixels would not get the expected picture by chance.
    const std::string colors = image.Colors.empty() ? std::string(12 * image.ColorCount, '\x55') : image.Colors;
    return bytes + name + colors + image.Pixels;
}

// The standard legend and 'h', a blue of 16 in 5 bits.
std::string Art(Graphics::TBitmap& picture)
{
    return PixelArt(picture, ".kRGByamh",
                    {Graphics::clWhite, Graphics::clBlack, Graphics::clRed, Graphics::clLime, Graphics::clBlue,
                     Graphics::clYellow, Graphics::clAqua, Graphics::clFuchsia, 0x840000});
}

// With the low byte first, 0, 0, FF, 0 is the pixel 0x00FF0000, which the default masks read as
// red, and FF, 0, 0, 0 is 0x000000FF, blue.
const TXwdImage RedThenBlue{2, 1, 32, 8, 0, Bytes({0, 0, 0xFF, 0, 0xFF, 0, 0, 0})};

struct TXwdReadCase {
    const char* Name;
    TXwdImage Image;
    const char* Expected;
};

void PrintTo(const TXwdReadCase& test, std::ostream* out) { *out << test.Name; }

class XwdReadTest : public testing::TestWithParam<TXwdReadCase> {};

TEST_P(XwdReadTest, ReadsEveryPixel)
{
    Graphics::TBitmap picture;
    ReadXwd(XwdFile(GetParam().Image), picture);
    EXPECT_EQ(Art(picture), GetParam().Expected);
}

// Takes the image by value, so the shared constant passed in stays as it is.
TXwdImage WithColors(TXwdImage image, std::uint32_t count)
{
    image.ColorCount = count;
    return image;
}

// A DirectColor visual whose colour map turns every channel upside down, written last to first
// as xwd need not keep them in order.
TXwdImage Inverted(TXwdImage image)
{
    image.VisualClass = 5;
    image.ColorCount = 256;
    for (int value = 255; value >= 0; --value) {
        std::string color(12, '\0');
        // The multiplication puts the same index into all three channels: 255 becomes 0xFFFFFF, so
        // one entry serves red, green and blue at once.
        PutBigEndian(color, 0, static_cast<std::uint32_t>(value) * 0x010101);
        for (std::size_t channel = 0; channel < 3; ++channel) {
            // Channels are 16 bits wide, from byte 4 on. With both bytes equal, index 0 gives
            // 0xFFFF and index 255 gives 0, whichever byte a reader takes.
            color[4 + 2 * channel] = static_cast<char>(255 - value);
            color[5 + 2 * channel] = static_cast<char>(255 - value);
        }
        image.Colors += color;
    }
    return image;
}

// The 9s are row padding that must not show up as pixels. In the narrow case the blue of 16 out of
// 31 stretches to 132, or 0x84, which is 'h'. Through the inverted colours the pixel 0x00FFFF has
// red index 0, which becomes 255, and green and blue 255, which become 0: red.
INSTANTIATE_TEST_SUITE_P(
    Layouts, XwdReadTest,
    testing::Values(
        TXwdReadCase{"LsbFirst32", RedThenBlue, "RB\n"},
        TXwdReadCase{"MsbFirst32", {2, 1, 32, 8, 1, Bytes({0, 0xFF, 0, 0, 0, 0, 0, 0xFF})}, "RB\n"},
        TXwdReadCase{"LsbFirst24", {2, 1, 24, 6, 0, Bytes({0, 0, 0xFF, 0, 0xFF, 0})}, "RG\n"},
        TXwdReadCase{"MsbFirst24PaddedRows",
                     {2, 2, 24, 8, 1, Bytes({0xFF, 0, 0, 0, 0xFF, 0, 9, 9, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 9, 9})},
                     "RG\nB.\n"},
        TXwdReadCase{"MasksPlaceTheChannels",
                     {2, 1, 32, 8, 0, Bytes({0xFF, 0, 0, 0, 0, 0, 0xFF, 0}), {0xFF, 0xFF00, 0xFF0000}},
                     "RB\n"},
        TXwdReadCase{"NarrowChannelsStretchToEightBits",
                     {2, 1, 32, 8, 0, Bytes({0x10, 0, 0, 0, 0xFF, 0xFF, 0, 0}), {0xF800, 0x7E0, 0x1F}},
                     "h.\n"},
        TXwdReadCase{"ColoursBeforeThePixels", WithColors(RedThenBlue, 2), "RB\n"},
        TXwdReadCase{"DirectColorThroughItsColours",
                     Inverted({3, 1, 32, 12, 0, Bytes({0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0xFF, 0xFF, 0, 0})}), ".kR\n"}),
    [](const auto& test) { return test.param.Name; });

std::string Patched(std::size_t field, std::uint32_t value)
{
    std::string bytes = XwdFile(RedThenBlue);
    PutBigEndian(bytes, 4 * field, value);
    return bytes;
}

// The file of two pixels has 100 + 5 + 8 = 113 bytes; cutting off three leaves 5 of its 8 pixel
// bytes.
std::string Cut(std::size_t size) { return XwdFile(RedThenBlue).substr(0, size); }

struct TXwdMalformedCase {
    const char* Name;
    std::string Bytes;
    const char* Reason;
};

void PrintTo(const TXwdMalformedCase& test, std::ostream* out) { *out << test.Name; }

class XwdMalformedTest : public testing::TestWithParam<TXwdMalformedCase> {};

TEST_P(XwdMalformedTest, RaisesNamingWhatIsWrongAndLeavesThePictureAsItWas)
{
    Graphics::TBitmap picture;
    // Painted beforehand so that the last check can tell an untouched picture from one that was
    // emptied or half filled.
    PaintArt(picture, "kR\n");
    EXPECT_THAT([&] { ReadXwd(GetParam().Bytes, picture); },
                ThrowsMessage<Sysutils::EInvalidGraphic>(HasSubstr(GetParam().Reason)));
    EXPECT_EQ(Art(picture), "kR\n");
}

// Some values sit close to a limit on purpose. 16000 x 16000 is 256000000 pixels, under the limit
// of 268435456, so that file fails for its missing rows, while 65536 x 65536 is over it. The
// header size and colour count are large enough to overflow sums or products in 32 bits. The mask
// 0xF0F000 has a gap between its bits.
INSTANTIATE_TEST_SUITE_P(
    Refused, XwdMalformedTest,
    testing::Values(
        TXwdMalformedCase{"ShorterThanTheHeader", Cut(60), "60 bytes, shorter than the 100-byte header"},
        TXwdMalformedCase{"PixelsCutShort", Cut(XwdFile(RedThenBlue).size() - 3), "do not fit in the 5 bytes"},
        TXwdMalformedCase{"HugeImageWithoutItsPixels", XwdFile({16000, 16000, 32, 64000, 0, ""}),
                          "pixmap_height 16000 (byte 20) rows"},
        TXwdMalformedCase{"MorePixelsThanAPictureHolds", XwdFile({65536, 65536, 32, 262144, 0, ""}),
                          "makes more than 268435456 pixels"},
        TXwdMalformedCase{"HeaderBeyondTheFile", Patched(HeaderSizeField, 0xFFFFFFF0), "header_size 4294967280"},
        TXwdMalformedCase{"HeaderShorterThanItsFields", Patched(HeaderSizeField, 50), "header_size 50"},
        TXwdMalformedCase{"MoreColoursThanTheFileHolds", Patched(ColorCountField, 0x20000000), "ncolors 536870912"},
        TXwdMalformedCase{"OtherVersion", Patched(VersionField, 6), "file_version 6"},
        TXwdMalformedCase{"XYPixmap", Patched(FormatField, 1), "pixmap_format 1"},
        TXwdMalformedCase{"PseudoColor", Patched(VisualClassField, 3),
                          "visual_class 3 (byte 52) is neither TrueColor (4) nor DirectColor (5)"},
        TXwdMalformedCase{"DirectColorWithoutItsColours", Patched(VisualClassField, 5),
                          "ncolors 0 (byte 76) colours do not give each of the 256 values of red_mask"},
        TXwdMalformedCase{"SixteenBitsPerPixel", Patched(BitsPerPixelField, 16), "bits_per_pixel 16"},
        TXwdMalformedCase{"UnknownByteOrder", Patched(ByteOrderField, 2), "byte_order 2"},
        TXwdMalformedCase{"ZeroWidth", Patched(WidthField, 0), "pixmap_width 0"},
        TXwdMalformedCase{"RowsShorterThanTheirPixels", Patched(BytesPerLineField, 4), "bytes_per_line 4"},
        TXwdMalformedCase{"SplitMask", Patched(RedMaskField, 0xF0F000), "red_mask 15790080"},
        TXwdMalformedCase{"MaskBeyondThePixel",
                          XwdFile({2, 1, 24, 6, 0, std::string(6, '\0'), {0xFF000000, 0xFF00, 0xFF}}),
                          "red_mask 4278190080"}),
    [](const auto& test) { return test.param.Name; });

}  // namespace

}  // namespace QvTest
