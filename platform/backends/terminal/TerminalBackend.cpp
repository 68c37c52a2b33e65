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
constexpr char LowerHalfBlock[] = "\xE2\x96\x84";
constexpr char FullBlock[] = "\xE2\x96\x88";
constexpr char Dot[] = "\xE2\x97\x8F";
constexpr int BlockBytes = 3;

std::uint64_t PackCell(std::uint32_t upper, std::uint32_t lower) { return (std::uint64_t{upper} << 32) | lower; }

int Digits(unsigned value) { return value >= 100 ? 3 : value >= 10 ? 2 : 1; }

// The bytes of "38;2;R;G;B" (or 48;2;...) for a pixel, and of "49" for the terminal's background.
int ColorParameterBytes(std::uint64_t color)
{
    if (color == NoPixel) return 2;
    const auto pixel = static_cast<std::uint32_t>(color);
    return 7 + Digits(pixel & 0xFF) + Digits((pixel >> 8) & 0xFF) + Digits((pixel >> 16) & 0xFF);
}

// A glyph and the colours it needs; a colour of Unwritten is not needed and stays as it is.
struct TGlyphChoice {
    const char* Glyph;
    std::uint64_t Foreground;
    std::uint64_t Background;
};

// Builds the bytes of one presentation in a buffer that keeps its capacity between calls. A cell
// shows its upper pixel over its lower one with whichever block needs the fewest colour changes
// from the cell written before: the upper half block, the lower one with the colours swapped, or
// the full block where both pixels are alike, so that every cell of a window shows a block. The
// cursor is moved only past cells skipped.
class TCellWriter {
public:
    explicit TCellWriter(int terminalColumns) : terminalColumns_(terminalColumns) {}

    void Begin()
    {
        out_.clear();
        foreground_ = Unwritten;
        background_ = Unwritten;
        cursorRow_ = -1;
    }

    void MoveTo(int row, int column)
    {
        if (row == cursorRow_ && column == cursorColumn_) return;
        out_ += "\x1b[";
        if (row == cursorRow_ && column > cursorColumn_) {
            if (column - cursorColumn_ > 1) AppendNumber(static_cast<unsigned>(column - cursorColumn_));
            out_ += 'C';
        } else {
            AppendNumber(static_cast<unsigned>(row + 1));
            out_ += ';';
            AppendNumber(static_cast<unsigned>(column + 1));
            out_ += 'H';
        }
        cursorRow_ = row;
        cursorColumn_ = column;
    }

    // Deletes count cells at the cursor: the rest of the line moves left, blanks come in at its end.
    void DeleteCells(int count)
    {
        out_ += "\x1b[";
        AppendNumber(static_cast<unsigned>(count));
        out_ += 'P';
    }

    void PutCell(std::uint32_t upper, std::uint32_t lower)
    {
        const TGlyphChoice choice = Cheapest(upper, lower);
        SetColors(choice.Foreground, choice.Background);
        out_ += choice.Glyph;
        Advance();
    }

    void PutDot(std::uint32_t pixel, std::uint32_t background)
    {
        if (pixel == background) {
            SetColors(Unwritten, background);
            out_ += ' ';
        } else {
            SetColors(pixel, background);
            out_ += Dot;
        }
        Advance();
    }

    void PutBlanks(int count)
    {
        if (foreground_ != NoPixel || background_ != NoPixel) out_ += "\x1b[0m";
        foreground_ = background_ = NoPixel;
        out_.append(static_cast<std::size_t>(count), ' ');
        for (int i = 0; i < count; ++i) Advance();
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
    // Ties go to the upper half block, then to the lower one.
    TGlyphChoice Cheapest(std::uint32_t upper, std::uint32_t lower) const
    {
        TGlyphChoice best{UpperHalfBlock, upper, lower};
        int bestBytes = ColorBytes(upper, lower) + BlockBytes;
        const auto consider = [&](const TGlyphChoice& choice, int glyphBytes) {
            const int bytes = ColorBytes(choice.Foreground, choice.Background) + glyphBytes;
            if (bytes < bestBytes) {
                best = choice;
                bestBytes = bytes;
            }
        };
        // The terminal's own background can only be a background.
        if (lower == NoPixel) return best;
        consider({LowerHalfBlock, lower, upper}, BlockBytes);
        if (upper == lower) consider({FullBlock, upper, Unwritten}, BlockBytes);
        return best;
    }

    // The bytes of the escape sequence that sets what differs, both colours in one.
    int ColorBytes(std::uint64_t foreground, std::uint64_t background) const
    {
        const bool newForeground = foreground != Unwritten && foreground != foreground_;
        const bool newBackground = background != Unwritten && background != background_;
        if (!newForeground && !newBackground) return 0;
        return 3 + (newForeground ? ColorParameterBytes(foreground) : 0) +
               (newBackground ? ColorParameterBytes(background) : 0) + (newForeground && newBackground ? 1 : 0);
    }

    void SetColors(std::uint64_t foreground, std::uint64_t background)
    {
        const bool newForeground = foreground != Unwritten && foreground != foreground_;
        const bool newBackground = background != Unwritten && background != background_;
        if (!newForeground && !newBackground) return;
        out_ += "\x1b[";
        if (newForeground) {
            out_ += "38;2;";
            AppendRgb(static_cast<std::uint32_t>(foreground));
            foreground_ = foreground;
        }
        if (newForeground && newBackground) out_ += ';';
        if (newBackground) {
            if (background == NoPixel) {
                out_ += "49";
            } else {
                out_ += "48;2;";
                AppendRgb(static_cast<std::uint32_t>(background));
            }
            background_ = background;
        }
        out_ += 'm';
    }

    // Past the last column the cursor's place depends on the terminal, so it is not relied on.
    void Advance()
    {
        if (++cursorColumn_ >= terminalColumns_) cursorRow_ = -1;
    }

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

    const int terminalColumns_;
    std::string out_;
    std::uint64_t foreground_ = Unwritten;
    std::uint64_t background_ = Unwritten;
    // -1 while unknown.
    int cursorRow_ = -1;
    int cursorColumn_ = 0;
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
    const int rows = (height + PixelRowsPerCell(layout.Shape) - 1) / PixelRowsPerCell(layout.Shape);
    TCellArea area;
    area.Column = std::max(0, (layout.Columns - width) / 2);
    area.Row = std::max(0, (layout.Rows - rows) / 2);
    area.Columns = std::min(width, layout.Columns - area.Column);
    area.Rows = std::min(rows, layout.Rows - area.Row);
    return area;
}

// A row is shifted only when that saves more cells than this, and by at most this many cells.
constexpr int ShiftWorth = 3;
constexpr int MaxShift = 256;

class TTerminalSurface final : public Windows::TWindowSurface {
public:
    TTerminalSurface(const TTerminalLayout& layout, bool shown)
        : layout_(layout), shown_(shown), writer_(layout.Columns)
    {
    }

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
        const int perCell = PixelRowsPerCell(layout_.Shape);
        const int top = std::max(area.Top, 0) / perCell;
        const int bottom = std::min((area.Bottom + perCell - 1) / perCell, area_.Rows);
        writer_.Begin();
        const Graphics::TPixelBuffer pixels = pixels_.Pixels();
        for (int row = top; row < bottom; ++row) {
            if (layout_.Shape == TCellShape::Dots)
                PresentDotRow(pixels, row, left, right);
            else
                PresentRow(pixels, row, left, right);
        }
        writer_.Flush(layout_.OutputFd);
    }

private:
    void PresentRow(const Graphics::TPixelBuffer& pixels, int row, int left, int right)
    {
        const std::uint32_t* const upper = pixels.Row(2 * row);
        const std::uint32_t* const lower = 2 * row + 1 < pixels.Height ? pixels.Row(2 * row + 1) : nullptr;
        const auto below = [&](int column) { return lower ? lower[column] : NoPixel; };
        PresentCells(
            row, left, right, [&](int column) { return PackCell(upper[column], below(column)); },
            [&](int column) { writer_.PutCell(upper[column], below(column)); });
    }

    void PresentDotRow(const Graphics::TPixelBuffer& pixels, int row, int left, int right)
    {
        const std::uint32_t* const dots = pixels.Row(row);
        PresentCells(
            row, left, right, [&](int column) { return std::uint64_t{dots[column]}; },
            [&](int column) { writer_.PutDot(dots[column], layout_.DotBackground); });
    }

    // Writes the cells of the row whose value differs from what they last showed; put writes the
    // cell at the cursor.
    template <class Cell, class Put>
    void PresentCells(int row, int left, int right, const Cell& cell, const Put& put)
    {
        std::uint64_t* const shadow = shadow_.data() + static_cast<std::ptrdiff_t>(row) * area_.Columns;
        if (right == area_.Columns && area_.Column + area_.Columns == layout_.Columns)
            ShiftIfCheaper(row, left, right, cell);
        for (int column = left; column < right; ++column) {
            const std::uint64_t value = cell(column);
            if (shadow[column] == value) continue;
            shadow[column] = value;
            written_ = true;
            writer_.MoveTo(area_.Row + row, area_.Column + column);
            put(column);
        }
    }

    // A row that reaches the terminal's right edge and shows what it showed moved to the left (a
    // marquee's step) is moved there by deleting cells at its start, which the terminal does with
    // the cells up to that edge; only the cells still different are written then. The shift found
    // last is tried first, as every row of a marquee moves alike.
    template <class Cell>
    void ShiftIfCheaper(int row, int left, int right, const Cell& cell)
    {
        std::uint64_t* const shadow = shadow_.data() + static_cast<std::ptrdiff_t>(row) * area_.Columns;
        // Cells to write after a shift, the ones coming in at the end among them; counting stops
        // at limit.
        const auto toWrite = [&](int shift, int limit) {
            int count = shift;
            for (int column = left; column + shift < right && count < limit; ++column)
                count += cell(column) != shadow[column + shift];
            return count;
        };
        const int width = right - left;
        int best = 0;
        int fewest = toWrite(0, width) - ShiftWorth;
        const auto consider = [&](int shift) {
            if (shift <= 0 || shift >= width || fewest <= shift) return;
            const int count = toWrite(shift, fewest);
            if (count >= fewest) return;
            best = shift;
            fewest = count;
        };
        consider(lastShift_);
        for (int shift = 1; best == 0 && shift <= std::min(width - 1, MaxShift); ++shift) consider(shift);
        if (best == 0) return;
        lastShift_ = best;
        writer_.MoveTo(area_.Row + row, area_.Column + left);
        writer_.DeleteCells(best);
        std::move(shadow + left + best, shadow + right, shadow + left);
        std::fill(shadow + right - best, shadow + right, Unwritten);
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
    int lastShift_ = 0;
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
