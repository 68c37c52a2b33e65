#pragma once
// A small terminal for the terminal backend's tests: it reads the bytes the backend writes and keeps
// what each cell shows as the colours of its upper and lower half, so that two outputs can be
// compared by what they show rather than by their bytes. It knows what the backend may send:
// cursor positioning and moves right, deleting cells, the 24-bit colours, the default colours,
// the reset, half and full blocks and spaces; anything else, or a cursor relied on past the last
// column, is noted as an error.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace QvTest {

class TTerminalScreen {
public:
    // A pixel value no 0x00BBGGRR pixel has: the terminal's own background, or its own foreground.
    static constexpr std::uint32_t DefaultBackground = 0xFF000000u;
    static constexpr std::uint32_t DefaultForeground = 0xFE000000u;

    struct TCell {
        std::uint32_t Upper = DefaultBackground;
        std::uint32_t Lower = DefaultBackground;
        friend bool operator==(const TCell&, const TCell&) = default;
    };

    TTerminalScreen(int columns, int rows)
        : columns_(columns), rows_(rows), cells_(static_cast<std::size_t>(columns) * rows)
    {
    }

    void Read(const std::string& bytes)
    {
        for (std::size_t at = 0; at < bytes.size();) at = ReadOne(bytes, at);
    }

    const TCell& At(int column, int row) const { return cells_[static_cast<std::size_t>(row) * columns_ + column]; }
    const std::string& Errors() const { return errors_; }
    int Columns() const { return columns_; }
    int Rows() const { return rows_; }
    friend bool operator==(const TTerminalScreen& a, const TTerminalScreen& b) { return a.cells_ == b.cells_; }

private:
    std::size_t ReadOne(const std::string& bytes, std::size_t at)
    {
        if (bytes.compare(at, 2, "\x1b[") == 0) return ReadSequence(bytes, at + 2);
        for (const auto& [glyph, kind] : {std::pair{"\xE2\x96\x80", 'U'}, std::pair{"\xE2\x96\x84", 'L'},
                                          std::pair{"\xE2\x96\x88", 'F'}, std::pair{" ", 'S'}})
            if (bytes.compare(at, std::string(glyph).size(), glyph) == 0) {
                Put(kind);
                return at + std::string(glyph).size();
            }
        Note("unexpected byte " + std::to_string(static_cast<unsigned char>(bytes[at])));
        return at + 1;
    }

    std::size_t ReadSequence(const std::string& bytes, std::size_t at)
    {
        std::vector<int> numbers;
        std::string number;
        for (; at < bytes.size(); ++at) {
            const char c = bytes[at];
            if (c >= '0' && c <= '9') {
                number += c;
            } else if (c == ';') {
                numbers.push_back(number.empty() ? 0 : std::stoi(number));
                number.clear();
            } else {
                if (!number.empty()) numbers.push_back(std::stoi(number));
                Command(c, numbers);
                return at + 1;
            }
        }
        Note("unfinished escape sequence");
        return at;
    }

    void Command(char final, const std::vector<int>& numbers)
    {
        const int first = numbers.empty() ? 1 : numbers[0];
        switch (final) {
        case 'H':
            row_ = (numbers.size() > 0 ? numbers[0] : 1) - 1;
            column_ = (numbers.size() > 1 ? numbers[1] : 1) - 1;
            break;
        case 'C':
            if (column_ >= columns_) Note("a move right from past the last column");
            column_ = std::min(column_ + first, columns_ - 1);
            break;
        case 'P':
            DeleteCells(first);
            break;
        case 'm':
            SetColors(numbers);
            break;
        default:
            Note(std::string("unexpected sequence ending in ") + final);
        }
    }

    void SetColors(const std::vector<int>& numbers)
    {
        if (numbers.empty()) {
            Reset();
            return;
        }
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            if (numbers[i] == 0) {
                Reset();
            } else if (numbers[i] == 49) {
                background_ = DefaultBackground;
            } else if ((numbers[i] == 38 || numbers[i] == 48) && i + 4 < numbers.size() && numbers[i + 1] == 2) {
                const auto color =
                    static_cast<std::uint32_t>(numbers[i + 2] | numbers[i + 3] << 8 | numbers[i + 4] << 16);
                (numbers[i] == 38 ? foreground_ : background_) = color;
                i += 4;
            } else {
                Note("unexpected colour parameter " + std::to_string(numbers[i]));
            }
        }
    }

    void Reset()
    {
        foreground_ = DefaultForeground;
        background_ = DefaultBackground;
    }

    void Put(char kind)
    {
        if (column_ >= columns_ || row_ < 0 || row_ >= rows_) {
            Note("a cell written outside the terminal");
            return;
        }
        TCell& cell = cells_[static_cast<std::size_t>(row_) * columns_ + column_];
        switch (kind) {
        case 'U':
            cell = {foreground_, background_};
            break;
        case 'L':
            cell = {background_, foreground_};
            break;
        case 'F':
            cell = {foreground_, foreground_};
            break;
        default:
            cell = {background_, background_};
        }
        ++column_;
    }

    // Cells right of the cursor move left; blanks in the current background come in at the end.
    void DeleteCells(int count)
    {
        if (column_ >= columns_) Note("cells deleted from past the last column");
        auto* const line = cells_.data() + static_cast<std::ptrdiff_t>(row_) * columns_;
        for (int column = column_; column < columns_; ++column)
            line[column] = column + count < columns_ ? line[column + count] : TCell{background_, background_};
    }

    void Note(const std::string& error) { errors_ += error + "\n"; }

    int columns_;
    int rows_;
    std::vector<TCell> cells_;
    int row_ = 0;
    int column_ = 0;
    std::uint32_t foreground_ = DefaultForeground;
    std::uint32_t background_ = DefaultBackground;
    std::string errors_;
};

}  // namespace QvTest
