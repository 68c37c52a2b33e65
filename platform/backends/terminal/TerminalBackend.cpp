#include <quorventa/TerminalBackend.hpp>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace Terminal {

namespace {

// The pixel under an odd last row: the cell's lower half shows the terminal's own background.
constexpr std::uint32_t NoPixel = 0xFFFFFFFFu;
// Pixels are 0x00BBGGRR, so no pair of them packs to this: the cell has not been written yet.
constexpr std::uint64_t Unwritten = ~std::uint64_t{0};

constexpr char UpperHalfBlock[] = "\xE2\x96\x80";

std::uint64_t PackCell(std::uint32_t upper, std::uint32_t lower) { return (std::uint64_t{upper} << 32) | lower; }

// Builds the bytes of one presentation in a buffer that keeps its capacity between calls.
class TCellWriter {
public:
    void Begin()
    {
        out_.clear();
        foreground_ = Unwritten;
        background_ = Unwritten;
    }

    void MoveTo(int row, int column)
    {
        out_ += "\x1b[";
        AppendNumber(row + 1);
        out_ += ';';
        AppendNumber(column + 1);
        out_ += 'H';
    }

    void PutCell(std::uint32_t upper, std::uint32_t lower)
    {
        if (upper != foreground_) {
            out_ += "\x1b[38;2;";
            AppendRgb(upper);
            out_ += 'm';
            foreground_ = upper;
        }
        if (lower != background_) {
            if (lower == NoPixel) {
                out_ += "\x1b[49m";
            } else {
                out_ += "\x1b[48;2;";
                AppendRgb(lower);
                out_ += 'm';
            }
            background_ = lower;
        }
        out_ += UpperHalfBlock;
    }

    void PutBlanks(int count)
    {
        if (foreground_ != NoPixel || background_ != NoPixel) out_ += "\x1b[0m";
        foreground_ = background_ = NoPixel;
        out_.append(static_cast<std::size_t>(count), ' ');
    }

    void Flush(int fd)
    {
        if (out_.empty()) return;
        // Whatever the terminal shows after the board comes in its own colours.
        out_ += "\x1b[0m";
        const char* data = out_.data();
        std::size_t left = out_.size();
        while (left > 0) {
            const ssize_t written = ::write(fd, data, left);
            if (written < 0) {
                if (errno == EINTR) continue;
                throw Sysutils::EWriteError("Terminal output to descriptor " + std::to_string(fd) + ": " +
                                            std::strerror(errno));
            }
            data += written;
            left -= static_cast<std::size_t>(written);
        }
    }

private:
    void AppendNumber(unsigned value)
    {
        char digits[12];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        out_.append(digits, end);
    }

    void AppendRgb(std::uint32_t pixel)
    {
        AppendNumber(pixel & 0xFF);
        out_ += ';';
        AppendNumber((pixel >> 8) & 0xFF);
        out_ += ';';
        AppendNumber((pixel >> 16) & 0xFF);
    }

    std::string out_;
    std::uint64_t foreground_ = Unwritten;
    std::uint64_t background_ = Unwritten;
};

// The cells a window covers on the terminal.
struct TCellArea {
    int Column = 0;
    int Row = 0;
    int Columns = 0;
    int Rows = 0;
};

TCellArea PlaceWindow(const TTerminalLayout& layout, int width, int height)
{
    const int rows = (height + 1) / 2;
    TCellArea area;
    area.Column = std::max(0, (layout.Columns - width) / 2);
    area.Row = std::max(0, (layout.Rows - rows) / 2);
    area.Columns = std::min(width, layout.Columns - area.Column);
    area.Rows = std::min(rows, layout.Rows - area.Row);
    return area;
}

class TTerminalSurface final : public Windows::TWindowSurface {
public:
    TTerminalSurface(const TTerminalLayout& layout, bool shown) : layout_(layout), shown_(shown) {}

    Graphics::TPixelBuffer Pixels() override { return pixels_.Pixels(); }

    void Resize(int width, int height) override
    {
        if (shown_ && written_) Blank();
        pixels_.SetSize(width, height);
        area_ = PlaceWindow(layout_, width, height);
        shadow_.assign(static_cast<std::size_t>(area_.Columns) * area_.Rows, Unwritten);
        written_ = false;
    }

    void Present(const Classes::TRect& area) override
    {
        if (!shown_) return;
        const int left = std::max(area.Left, 0);
        const int right = std::min(area.Right, area_.Columns);
        const int top = std::max(area.Top, 0) / 2;
        const int bottom = std::min((area.Bottom + 1) / 2, area_.Rows);
        writer_.Begin();
        const Graphics::TPixelBuffer pixels = pixels_.Pixels();
        for (int row = top; row < bottom; ++row) PresentRow(pixels, row, left, right);
        writer_.Flush(layout_.OutputFd);
    }

private:
    void PresentRow(const Graphics::TPixelBuffer& pixels, int row, int left, int right)
    {
        const std::uint32_t* const upper = pixels.Row(2 * row);
        const std::uint32_t* const lower = 2 * row + 1 < pixels.Height ? pixels.Row(2 * row + 1) : nullptr;
        std::uint64_t* const shadow = shadow_.data() + static_cast<std::ptrdiff_t>(row) * area_.Columns;
        int cursor = -1;
        for (int column = left; column < right; ++column) {
            const std::uint32_t below = lower ? lower[column] : NoPixel;
            const std::uint64_t cell = PackCell(upper[column], below);
            if (shadow[column] == cell) continue;
            shadow[column] = cell;
            written_ = true;
            if (cursor != column) writer_.MoveTo(area_.Row + row, area_.Column + column);
            writer_.PutCell(upper[column], below);
            cursor = column + 1;
        }
    }

    void Blank()
    {
        writer_.Begin();
        for (int row = 0; row < area_.Rows; ++row) {
            writer_.MoveTo(area_.Row + row, area_.Column);
            writer_.PutBlanks(area_.Columns);
        }
        writer_.Flush(layout_.OutputFd);
    }

    const TTerminalLayout layout_;
    const bool shown_;
    Graphics::TBitmap pixels_;
    TCellArea area_;
    // What each visible cell last showed, as a packed pixel pair.
    std::vector<std::uint64_t> shadow_;
    bool written_ = false;
    TCellWriter writer_;
};

class TTerminalBackend final : public Windows::TWindowBackend {
public:
    explicit TTerminalBackend(const TTerminalLayout& layout) : layout_(layout) {}

    const char* Name() const override { return "terminal"; }

    std::unique_ptr<Windows::TWindowSurface> CreateSurface(Windows::HWND, bool topLevel) override
    {
        return std::make_unique<TTerminalSurface>(layout_, !topLevel);
    }

private:
    const TTerminalLayout layout_;
};

}  // namespace

std::unique_ptr<Windows::TWindowBackend> CreateBackend(const TTerminalLayout& layout)
{
    if (layout.Columns < 1 || layout.Rows < 1)
        throw Sysutils::ERangeError("Terminal layout: a size of " + std::to_string(layout.Columns) + " x " +
                                    std::to_string(layout.Rows) + " cells holds no cell");
    return std::make_unique<TTerminalBackend>(layout);
}

}  // namespace Terminal
