/*
 * Takes the ANSI code page from the environment; an unset or empty variable gives 1252, and a
 * rejected name raises EConvertError prefixed with the variable.
 */
#include "CodePageInternal.hpp"

#include <cstdlib>

#include <quorventa/System.hpp>

namespace System::Detail {

int SystemAnsiCodePage()
{
    const char* const named = std::getenv("QV_ANSI_CODEPAGE");
    if (!named || !*named) return 1252;
    try {
        return CodePageOfName(named);
    } catch (const Sysutils::EConvertError& error) {
        throw Sysutils::EConvertError(std::string("QV_ANSI_CODEPAGE: ") + error.what());
    }
}

}  // namespace System::Detail
