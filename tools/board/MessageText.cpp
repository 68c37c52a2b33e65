#include "MessageText.hpp"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <iterator>

#include "OptionErrors.hpp"

namespace QuorventaTool {

namespace {

std::string ReadLimited(std::istream& in, const std::string& option, const std::string& name)
{
    std::string text;
    char buffer[65536];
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
std::string ReadFile(const std::string& fileName)
{
    return ForOption("--text-file",
                     [&] { return Sysutils::ReadRegularFile(fileName, MaxMessageBytes, "message file"); });
}

std::string OnOneLine(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    std::string line;
    line.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        line += c == '\n' || c == '\r' || c == '\t' ? ' ' : c;
    }
    return line;
}

}  // namespace

TMessageText ReadMessageText(const TBoardOptions& options, const std::string& defaultText)
{
    if (options.TextFile) return {OnOneLine(ReadFile(*options.TextFile)), "--text-file"};
    if (ReadsStandardInput(options)) return {OnOneLine(ReadLimited(std::cin, "TEXT", "standard input")), "TEXT"};
    return {OnOneLine(options.Text.value_or(defaultText)), "TEXT"};
}

}  // namespace QuorventaTool
