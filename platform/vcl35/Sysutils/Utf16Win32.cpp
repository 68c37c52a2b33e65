/*
 * Converts text between UTF-8 and UTF-16 and words system error codes as messages. Each conversion
 * calls the system twice, first for the length and then to fill a string of that length.
 * SystemErrorText fetches a message with its inserts still in it, trims and converts it, and has
 * WithInserts put the subject in their place.
 */
#include "Utf16Win32Internal.hpp"

#include <windows.h>

#include <algorithm>

#include <quorventa/Sysutils.hpp>

namespace Sysutils::Detail {

std::wstring Utf8ToUtf16(std::string_view text)
{
    // The system call treats a size of 0 as an error, so without this line empty text would be
    // refused as not UTF-8.
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (length <= 0) throw EConvertError("Text '" + std::string(text) + "' is not UTF-8");
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), length);
    return wide;
}

std::string Utf16ToUtf8(std::wstring_view text)
{
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(std::max(length, 0)), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
    return narrow;
}

std::string WithInserts(std::string_view message, std::string_view subject)
{
    const auto digit = [&](std::size_t at) { return at < message.size() && message[at] >= '0' && message[at] <= '9'; };
    std::string text;
    for (std::size_t at = 0; at < message.size();) {
        // An insert takes one or two digits and does not start with 0: "%12" is replaced whole,
        // "%123" gives the subject and then "3", and "%0" stays as it is.
        if (message[at] == '%' && digit(at + 1) && message[at + 1] != '0') {
            text += subject;
            at += digit(at + 2) ? 3 : 2;
        } else {
            text += message[at++];
        }
    }
    return text;
}

std::string SystemErrorText(unsigned long error, std::string_view subject)
{
    wchar_t* buffer = nullptr;
    const DWORD length =
        ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    // For a code without a message the buffer stays null and the length is 0, so the result is the
    // code alone.
    std::wstring text(buffer ? buffer : L"", length);
    ::LocalFree(buffer);
    // Messages end in a full stop and a line break, which have to go before the code can follow in
    // parentheses.
    while (!text.empty() &&
           (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' || text.back() == L'.'))
        text.pop_back();
    const std::string code = "error " + std::to_string(error);
    if (text.empty()) return code;
    return WithInserts(Utf16ToUtf8(text), subject.empty() ? "the file" : subject) + " (" + code + ")";
}

}  // namespace Sysutils::Detail
