// The terminal backend that quorventa play draws through: the exact bytes of a presentation, which
// show on a terminal what the bytes before it showed, nothing sent again for cells that did not
// change, and a marquee's rows moved by the terminal itself.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <optional>
#include <random>

#include <quorventa/TerminalBackend.hpp>

#include "TerminalScreen.hpp"

namespace QvTest {

namespace {

class TerminalBackend : public testing::Test {
protected:
    void SetUp() override { Open(4, 4); }
    void Open(int columns, int rows)
    {
        ASSERT_EQ(::pipe2(pipe_, O_NONBLOCK), 0);
        // Room for a whole screen of cells between two reads.
        ::fcntl(pipe_[1], F_SETPIPE_SZ, 1 << 20);
        backend_ = Terminal::CreateBackend({pipe_[1], columns, rows});
    }
    void TearDown() override { Close(); }
    void Close()
    {
        backend_.reset();
        ::close(pipe_[0]);
        ::close(pipe_[1]);
    }
    // A terminal of another size, all of whose output is read into screen.
    void Reopen(int columns, int rows)
    {
        Close();
        Open(columns, rows);
        screen_.emplace(columns, rows);
    }
    // The terminal's cells after what was written since the last look.
    const TTerminalScreen& Screen()
    {
        written_ = Written();
        screen_->Read(written_);
        return *screen_;
    }
    // The cells a window's pixels should show at its place, a column and a row of cells.
    void ExpectShows(const Graphics::TPixelBuffer& pixels, int column, int row)
    {
        const TTerminalScreen& screen = Screen();
        ASSERT_EQ(screen.Errors(), "");
        for (int y = 0; y < (pixels.Height + 1) / 2; ++y)
            for (int x = 0; x < pixels.Width; ++x) {
                const std::uint32_t lower =
                    2 * y + 1 < pixels.Height ? pixels.Row(2 * y + 1)[x] : TTerminalScreen::DefaultBackground;
                ASSERT_EQ(screen.At(column + x, row + y), (TTerminalScreen::TCell{pixels.Row(2 * y)[x], lower}))
                    << "cell " << x << "," << y;
            }
    }

    // Everything written since the last call.
    std::string Written()
    {
        std::string bytes;
        char buffer[1024];
        for (ssize_t count; (count = ::read(pipe_[0], buffer, sizeof buffer)) > 0;) bytes.append(buffer, count);
        return bytes;
    }

    static void Paint(Windows::TWindowSurface& surface, const std::vector<std::vector<std::uint32_t>>& rows)
    {
        const Graphics::TPixelBuffer pixels = surface.Pixels();
        for (int y = 0; y < pixels.Height; ++y)
            for (int x = 0; x < pixels.Width; ++x) pixels.Row(y)[x] = rows[y][x];
    }

    int pipe_[2] = {-1, -1};
    std::unique_ptr<Windows::TWindowBackend> backend_;
    std::optional<TTerminalScreen> screen_;
    // What the last look at the screen read.
    std::string written_;
};

constexpr std::uint32_t Red = 0x0000FF;
constexpr std::uint32_t Blue = 0xFF0000;
constexpr std::uint32_t Gray = 0x808080;
const std::string Block = "\xE2\x96\x80";

// What the bytes show on a terminal of the test's 4 x 4 cells.
TTerminalScreen Shown(const std::string& bytes)
{
    TTerminalScreen screen(4, 4);
    screen.Read(bytes);
    EXPECT_EQ(screen.Errors(), "");
    return screen;
}

}  // namespace

TEST_F(TerminalBackend, ShowsAChildWindowCentredTwoPixelRowsToACell)
{
    const std::unique_ptr<Windows::TWindowSurface> surface = backend_->CreateSurface(1, false);
    surface->Resize(2, 3);
    Paint(*surface, {{Red, Blue}, {Gray, Gray}, {Blue, Blue}});
    surface->Present(Classes::Rect(0, 0, 2, 3));
    // Two cells by two at column 2, row 2 of the 4 x 4 terminal; the odd last row keeps the
    // terminal's background below.
    const std::string written = Written();
    EXPECT_EQ(written, "\x1b[2;2H\x1b[38;2;255;0;0;48;2;128;128;128m" + Block + "\x1b[38;2;0;0;255m" + Block +
                           "\x1b[3;2H\x1b[49m" + Block + Block + "\x1b[0m");
    // What the two colour changes in separate sequences showed.
    EXPECT_EQ(Shown(written), Shown("\x1b[2;2H\x1b[38;2;255;0;0m\x1b[48;2;128;128;128m" + Block + "\x1b[38;2;0;0;255m" +
                                    Block + "\x1b[3;2H\x1b[49m" + Block + Block + "\x1b[0m"));
    EXPECT_EQ(Shown(written).At(1, 1), (TTerminalScreen::TCell{Red, Gray}));
    EXPECT_EQ(Shown(written).At(2, 2), (TTerminalScreen::TCell{Blue, TTerminalScreen::DefaultBackground}));
}

// A board of one-pixel LEDs on gray: a dot a pixel, in its colour on the gray, and the gray
// between them a blank cell; only the dots that changed are sent again.
TEST_F(TerminalBackend, ShowsAPixelACellAsADotOnTheBackground)
{
    backend_ = Terminal::CreateBackend({pipe_[1], 4, 4, Terminal::TCellShape::Dots, Gray});
    const std::string dot = "\xE2\x97\x8F";
    const std::unique_ptr<Windows::TWindowSurface> surface = backend_->CreateSurface(1, false);
    surface->Resize(3, 2);
    Paint(*surface, {{Red, Gray, Blue}, {Gray, Red, Red}});
    surface->Present(Classes::Rect(0, 0, 3, 2));
    EXPECT_EQ(Written(), "\x1b[2;1H\x1b[38;2;255;0;0;48;2;128;128;128m" + dot + " \x1b[38;2;0;0;255m" + dot +
                             "\x1b[3;1H \x1b[38;2;255;0;0m" + dot + dot + "\x1b[0m");
    surface->Pixels().Row(1)[2] = Gray;
    surface->Present(Classes::Rect(0, 0, 3, 2));
    EXPECT_EQ(Written(), "\x1b[3;3H\x1b[48;2;128;128;128m \x1b[0m");
}

TEST_F(TerminalBackend, SendsOnlyTheCellsThatChanged)
{
    const std::unique_ptr<Windows::TWindowSurface> surface = backend_->CreateSurface(1, false);
    surface->Resize(2, 2);
    Paint(*surface, {{Red, Red}, {Red, Red}});
    surface->Present(Classes::Rect(0, 0, 2, 2));
    Written();
    surface->Present(Classes::Rect(0, 0, 2, 2));
    EXPECT_EQ(Written(), "");
    surface->Pixels().Row(1)[1] = Blue;
    surface->Present(Classes::Rect(0, 0, 2, 2));
    const std::string written = Written();
    EXPECT_EQ(written, "\x1b[2;3H\x1b[38;2;255;0;0;48;2;0;0;255m" + Block + "\x1b[0m");
    EXPECT_EQ(Shown(written), Shown("\x1b[2;3H\x1b[38;2;255;0;0m\x1b[48;2;0;0;255m" + Block + "\x1b[0m"));
}

TEST_F(TerminalBackend, KeepsTopLevelWindowsOffTheScreen)
{
    const std::unique_ptr<Windows::TWindowSurface> form = backend_->CreateSurface(1, true);
    form->Resize(2, 2);
    form->Present(Classes::Rect(0, 0, 2, 2));
    EXPECT_EQ(Written(), "");
}

TEST_F(TerminalBackend, ClipsAWindowLargerThanTheTerminal)
{
    const std::unique_ptr<Windows::TWindowSurface> surface = backend_->CreateSurface(1, false);
    surface->Resize(6, 10);
    Paint(*surface, std::vector<std::vector<std::uint32_t>>(10, std::vector<std::uint32_t>(6, Gray)));
    surface->Present(Classes::Rect(0, 0, 6, 10));
    const std::string written = Written();
    const TTerminalScreen screen = Shown(written);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(screen.At(column, row), (TTerminalScreen::TCell{Gray, Gray})) << column << "," << row;
    EXPECT_EQ(written.find("\x1b[5;"), std::string::npos);
}

TEST_F(TerminalBackend, BlanksAWindowsOldPlaceWhenItChangesSize)
{
    const std::unique_ptr<Windows::TWindowSurface> surface = backend_->CreateSurface(1, false);
    surface->Resize(2, 2);
    Paint(*surface, {{Red, Red}, {Red, Red}});
    surface->Present(Classes::Rect(0, 0, 2, 2));
    Written();
    surface->Resize(4, 4);
    EXPECT_EQ(Written(), "\x1b[2;2H\x1b[0m  \x1b[0m");
}

// A marquee's frames: a long picture of a few colours, seen through the window a step further on
// each time. The window is as wide as the terminal, so its rows can be moved by the terminal.
TEST_F(TerminalBackend, EachFrameOfAMarqueeShowsExactlyAndItsRowsAreMovedAlong)
{
    Reopen(12, 3);
    std::mt19937 random(7);
    const std::uint32_t colors[] = {Red, Blue, Gray, 0x102030};
    std::vector<std::vector<std::uint32_t>> strip(6, std::vector<std::uint32_t>(200));
    for (auto& row : strip)
        for (std::uint32_t& pixel : row) pixel = colors[random() % 4];
    const std::unique_ptr<Windows::TWindowSurface> surface = backend_->CreateSurface(1, false);
    surface->Resize(12, 6);
    std::size_t shifted = 0;
    for (int step = 0; step < 40; ++step) {
        std::vector<std::vector<std::uint32_t>> frame;
        for (const auto& row : strip) frame.emplace_back(row.begin() + 3 * step, row.begin() + 3 * step + 12);
        Paint(*surface, frame);
        surface->Present(Classes::Rect(0, 0, 12, 6));
        ExpectShows(surface->Pixels(), 0, 0);
        shifted += written_.find("\x1b[3P") != std::string::npos;
    }
    EXPECT_GT(shifted, 30u) << "the rows were moved by the terminal in most steps";
}

// Cells beyond the window's right end are not the window's to move.
TEST_F(TerminalBackend, RowsOfAWindowShortOfTheRightEdgeAreNeverMoved)
{
    Reopen(14, 3);
    const std::unique_ptr<Windows::TWindowSurface> surface = backend_->CreateSurface(1, false);
    surface->Resize(12, 6);
    for (int step = 0; step < 6; ++step) {
        std::vector<std::vector<std::uint32_t>> frame(6, std::vector<std::uint32_t>(12, Gray));
        for (auto& row : frame) row[(11 - step) % 12] = Red;
        Paint(*surface, frame);
        surface->Present(Classes::Rect(0, 0, 12, 6));
        ExpectShows(surface->Pixels(), 1, 0);
        EXPECT_EQ(written_.find('P'), std::string::npos) << written_;
    }
}

// Pictures of a few colours, so that cells alike in both halves and colours met before are common,
// and an odd number of rows, so that the last cells keep the terminal's background below.
TEST_F(TerminalBackend, EveryPictureShowsExactly)
{
    Reopen(8, 5);
    std::mt19937 random(11);
    const std::uint32_t colors[] = {Red, Blue, Gray};
    const std::unique_ptr<Windows::TWindowSurface> surface = backend_->CreateSurface(1, false);
    surface->Resize(6, 7);
    for (int picture = 0; picture < 30; ++picture) {
        std::vector<std::vector<std::uint32_t>> rows(7, std::vector<std::uint32_t>(6));
        for (auto& row : rows)
            for (std::uint32_t& pixel : row) pixel = colors[random() % 3];
        Paint(*surface, rows);
        surface->Present(Classes::Rect(0, 0, 6, 7));
        ExpectShows(surface->Pixels(), 1, 0);
    }
}

}  // namespace QvTest
