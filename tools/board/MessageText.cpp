/*
 * Picks the one source of the board's message, reads it under the size limit and shapes it into
 * lines. ReadMessageText takes the text and its option's name from ReadSource, formats the time
 * when the clock is on, and lets Separated and BoardLines settle line breaks and tabs. BoardLines
 * also serves texts that come while the board runs, so both kinds follow the same rules.
 */
#include "MessageText.hpp"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <filesystem>
#include <iterator>
#include <sstream>

#include "Feeds.hpp"

#include "OptionErrors.hpp"

namespace QuorventaTool {

namespace {

std::string ReadLimited(std::istream& in, const std::string& option, const std::string& name)
{
    std::string text;
    char buffer[65536];
    // The last, short read fails yet leaves its bytes in gcount: 70000 bytes come as 65536 and
    // then 4464.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (text.size() > MaxMessageBytes)
            Refuse(option,
                   name + " holds more than the " + std::to_string(MaxMessageBytes >> 20) + " MiB a message may have");
    }
    if (in.bad()) Refuse(option, "cannot read " + name + ": " + std::strerror(errno));
    return text;
}

// As pictures and forms are read: a FIFO or a device is refused rather than waited on.
std::string ReadFile(const std::string& option, const std::string& fileName)
{
    return ForOption(option, [&] { return Sysutils::ReadRegularFile(fileName, MaxMessageBytes, "message file"); });
}

// Each line break becomes the separator, every tab a space; the final line break goes.
std::string Separated(std::string text, char separator)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    std::string line;
    line.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Skips the first half of a CR LF pair, so "a\r\nb" gets one separator; a lone CR becomes
        // a separator itself.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        line += c == '\n' || c == '\r' ? separator : c == '\t' ? ' ' : c;
    }
    return line;
}

std::string ReadStandardInput(const std::string& option) { return ReadLimited(std::cin, option, "standard input"); }

// The message as read, and the option it came from.
std::pair<std::string, std::string> ReadSource(const TBoardOptions& options, const std::string& defaultText)
{
    if (options.TextFile == "-") return {ReadStandardInput("--text-file"), "--text-file"};
    if (options.TextFile) return {ReadFile("--text-file", *options.TextFile), "--text-file"};
    // Standard input's lines come while the board runs.
    if (options.Follow == "-") return {"", "--follow"};
    if (options.Follow) {
        std::error_code missing;
        // This form of exists does not throw; a check that fails counts as a missing file.
        if (!std::filesystem::exists(*options.Follow, missing)) return {"", "--follow"};
        return {ReadFile("--follow", *options.Follow), "--follow"};
    }
    // The other uses of "-" have returned above, so only TEXT can be "-" here.
    if (ReadsStandardInput(options)) return {ReadStandardInput("TEXT"), "TEXT"};
    return {options.Text.value_or(defaultText), "TEXT"};
}

}  // namespace

std::vector<std::string> BoardLines(const std::string& text, bool eachLine)
{
    if (!eachLine) return {Separated(text, ' ')};
    std::vector<std::string> lines;
    std::istringstream separated(Separated(text, '\n'));
    for (std::string line; std::getline(separated, line);) lines.push_back(line);
    // An empty text gives getline nothing, yet the caller still gets one line, an empty one.
    if (lines.empty()) lines.emplace_back();
    return lines;
}

TMessageText ReadMessageText(const TBoardOptions& options, const std::string& defaultText)
{
    auto [source, option] = ReadSource(options, defaultText);
    const std::string text = options.Clock ? BoardFeeds::FormatLocalTime(source) : source;
    // text is a copy, so source can be moved here, and it keeps the clock's format unexpanded.
    return {Separated(text, ' '), option, BoardLines(text, options.Lines), std::move(source)};
}

}  // namespace QuorventaTool
