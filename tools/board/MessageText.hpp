#pragma once
// The message as the options give it: TEXT, standard input when TEXT is "-", or --text-file.
#include <string>

#include "BoardOptions.hpp"

namespace QuorventaTool {

// The longest message read from a file or standard input.
constexpr std::size_t MaxMessageBytes = std::size_t{1} << 20;

struct TMessageText {
    // UTF-8, on one line: the final line break goes, every other line break and tab becomes a space.
    std::string Utf8;
    // The option it came from, as errors name it: TEXT or --text-file.
    std::string Option;
};

// A file that cannot be read, or is longer than MaxMessageBytes, raises EConvertError naming the
// option and the file.
TMessageText ReadMessageText(const TBoardOptions& options, const std::string& defaultText);

inline bool ReadsStandardInput(const TBoardOptions& options) { return options.Text == "-"; }

}  // namespace QuorventaTool
