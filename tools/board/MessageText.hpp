#pragma once
// The message as the options give it: TEXT, standard input when TEXT or --text-file is "-",
// --text-file or the file --follow names; with --clock, the time it formats now.
#include <string>
#include <vector>

#include "BoardOptions.hpp"

namespace QuorventaTool {

// The longest message read from a file or standard input.
constexpr std::size_t MaxMessageBytes = std::size_t{1} << 20;

struct TMessageText {
    // UTF-8, on one line: the final line break goes, every other line break and tab becomes a space.
    std::string Utf8;
    // The option it came from, as errors name it: TEXT, --text-file or --follow.
    std::string Option;
    // The boards' texts: each line of the message with --lines, else Utf8 alone.
    std::vector<std::string> Lines;
    // The message as read, before --clock formats it.
    std::string Source;
};

// A file that cannot be read, or is longer than MaxMessageBytes, raises EConvertError naming the
// option and the file. A file that --follow names and that is missing yet gives an empty text.
TMessageText ReadMessageText(const TBoardOptions& options, const std::string& defaultText);

// A text as read, as the boards show it: one line, or with --lines each line, its tabs as spaces.
std::vector<std::string> BoardLines(const std::string& text, bool eachLine);

inline bool ReadsStandardInput(const TBoardOptions& options)
{
    return options.Text == "-" || options.TextFile == "-" || options.Follow == "-";
}

}  // namespace QuorventaTool
