// The terminal backend that quorventa play draws through: the exact bytes of a presentation, and
// nothing sent again for cells that did not change.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <quorventa/TerminalBackend.hpp>

namespace QvTest {

namespace {

// Each test hands the backend the write end of a pipe as its terminal, fills a surface's pixels,
// presents it and compares the bytes that come out of the read end. Reading drains the pipe, so
// every comparison covers only the output since the previous read.
class TerminalBackend : public testing::Test {
protected:
    void SetUp() override
    {
        // Without O_NONBLOCK the read loop in Written would wait forever on an emptied pipe; with
        // it, read returns -1 and the loop ends.
        ASSERT_EQ(::pipe2(pipe_, O_NONBLOCK), 0);
        backend_ = Terminal::CreateBackend({pipe_[1], 4, 4});
    }
    void TearDown() override
    {
        ::close(pipe_[0]);
        ::close(pipe_[1]);
    }

    // Everything written since the last call.
    std::string Written()
    {
        std::string bytes;
        char buffer[1024];
        for (ssize_t count; (count = ::read(pipe_[0], buffer, sizeof buffer)) > 0;) bytes.append(buffer, count);
        return bytes;
    }

    // The surface must have its size already, and rows must hold at least Height rows of Width
    // pixels, as the indexing is unchecked.
    static void Paint(Windows::TWindowSurface& surface, const std::vector<std::vector<std::uint32_t>>& rows)
    {
        const Graphics::TPixelBuffer pixels = surface.Pixels();
        for (int y = 0; y < pixels.Height; ++y)
            for (int x = 0; x < pixels.Width; ++x) pixels.Row(y)[x] = rows[y][x];
    }

    int pipe_[2] = {-1, -1};
    std::unique_ptr<Windows::TWindowBackend> backend_;
};

// Pixels are 0x00BBGGRR, so 0x0000FF is sent as 255;0;0.
constexpr std::uint32_t Red = 0x0000FF;
constexpr std::uint32_t Blue = 0xFF0000;
constexpr std::uint32_t Gray = 0x808080;
// The upper half block in UTF-8: the foreground colours a cell's upper pixel, the background its
// lower one.
const std::string Block = "\xE2\x96\x80";

}  // namespace

TEST_F(TerminalBackend, ShowsAChildWindowCentredTwoPixelRowsToACell)
{
    const std::unique_ptr<Windows::TWindowSurface> surface = backend_->CreateSurface(1, false);
    surface->Resize(2, 3);
    Paint(*surface, {{Red, Blue}, {Gray, Gray}, {Blue, Blue}});
    surface->Present(Classes::Rect(0, 0, 2, 3));
    // Two cells by two at column 2, row 2 of the 4 x 4 terminal; the odd last row keeps the
    // terminal's background below.
    EXPECT_EQ(Written(), "\x1b[2;2H\x1b[38;2;255;0;0m\x1b[48;2;128;128;128m" + Block + "\x1b[38;2;0;0;255m" + Block +
                             "\x1b[3;2H\x1b[49m" + Block + Block + "\x1b[0m");
}

TEST_F(TerminalBackend, SendsOnlyTheCellsThatChanged)
{
    const std::unique_ptr<Windows::TWindowSurface> surface = backend_->CreateSurface(1, false);
    surface->Resize(2, 2);
    Paint(*surface, {{Red, Red}, {Red, Red}});
    surface->Present(Classes::Rect(0, 0, 2, 2));
    // Drops the first presentation's bytes, so that the next read sees only the repeat.
    Written();
    surface->Present(Classes::Rect(0, 0, 2, 2));
    EXPECT_EQ(Written(), "");
    // Pixel row 1 is the lower half of the window's only cell row. Centred, that row is terminal
    // row 2 and its second cell column 3, hence 2;3H, with red still above.
    surface->Pixels().Row(1)[1] = Blue;
    surface->Present(Classes::Rect(0, 0, 2, 2));
    EXPECT_EQ(Written(), "\x1b[2;3H\x1b[38;2;255;0;0m\x1b[48;2;0;0;255m" + Block + "\x1b[0m");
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
    // Six by ten pixels need 6 x 5 cells, too many both ways.
    surface->Resize(6, 10);
    Paint(*surface, std::vector<std::vector<std::uint32_t>>(10, std::vector<std::uint32_t>(6, Gray)));
    surface->Present(Classes::Rect(0, 0, 6, 10));
    const std::string written = Written();
    std::size_t cells = 0;
    for (std::size_t at = 0; (at = written.find(Block, at)) != std::string::npos; at += Block.size()) ++cells;
    EXPECT_EQ(cells, 16u);
    EXPECT_EQ(written.find("\x1b[5;"), std::string::npos);
}

TEST_F(TerminalBackend, BlanksAWindowsOldPlaceWhenItChangesSize)
{
    const std::unique_ptr<Windows::TWindowSurface> surface = backend_->CreateSurface(1, false);
    surface->Resize(2, 2);
    Paint(*surface, {{Red, Red}, {Red, Red}});
    surface->Present(Classes::Rect(0, 0, 2, 2));
    Written();
    // Resizing alone writes the two blanks, with no Present.
    surface->Resize(4, 4);
    EXPECT_EQ(Written(), "\x1b[2;2H\x1b[0m  \x1b[0m");
}

}  // namespace QvTest
