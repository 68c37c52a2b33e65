#include "FontFamilies.hpp"

#include <windows.h>

#include <cwchar>

namespace QuorventaTool {

namespace {

int CALLBACK FoundFamily(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found)
{
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

}  // namespace

// GDI matches the face name without regard to case; a name longer than it keeps is no family.
bool IsSystemFontFamily(const std::string& name)
{
    const int size = static_cast<int>(name.size());
    const int length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), size, nullptr, 0);
    LOGFONTW font{};
    if (name.empty() || length <= 0 || length >= LF_FACESIZE) return false;
    ::MultiByteToWideChar(CP_UTF8, 0, name.data(), size, font.lfFaceName, LF_FACESIZE - 1);
    font.lfCharSet = DEFAULT_CHARSET;
    bool found = false;
    const HDC screen = ::GetDC(nullptr);
    ::EnumFontFamiliesExW(screen, &font, FoundFamily, reinterpret_cast<LPARAM>(&found), 0);
    ::ReleaseDC(nullptr, screen);
    return found;
}

}  // namespace QuorventaTool
