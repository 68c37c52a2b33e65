/*
 * Narrows the system's code page to a supported one: 1251 stays 1251, 932 becomes 1252.
 */
#include "CodePageInternal.hpp"

#include <windows.h>

namespace System::Detail {

int SystemAnsiCodePage()
{
    const UINT system = ::GetACP();
    return (system >= 1250 && system <= 1253) || system == CP_UTF8 ? static_cast<int>(system) : 1252;
}

}  // namespace System::Detail
