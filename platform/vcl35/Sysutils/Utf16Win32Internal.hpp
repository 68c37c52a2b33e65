// Internal to vcl35.bpl; not installed.
#pragma once
// Text for the system's wide-character calls: the project's UTF-8 strings as UTF-16 and back.
// Built for Win32 only.
#include <string>
#include <string_view>

#include <quorventa/Platform.hpp>

namespace Sysutils::Detail {

// Raises EConvertError naming the text when it is not UTF-8.
std::wstring Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::wstring_view text);

// The system's message for an error code on one line, with the code: "Access is denied (error 5)".
// The places some messages keep for a name ("Bad EXE format for %1") hold subject, "the file" when
// none is given.
PACKAGE std::string SystemErrorText(unsigned long error, std::string_view subject = {});

// The message's inserts %1 to %99 replaced by subject.
PACKAGE std::string WithInserts(std::string_view message, std::string_view subject);

}  // namespace Sysutils::Detail
