// Internal to vcl35.bpl; not installed.
#pragma once
// Where the process's ANSI code page comes from when the program sets none, one source per target.

namespace System::Detail {

// Linux: QV_ANSI_CODEPAGE or Windows-1252; Win32: the system's ANSI code page.
int SystemAnsiCodePage();

}  // namespace System::Detail
