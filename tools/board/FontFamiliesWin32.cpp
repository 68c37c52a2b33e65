#include "FontFamilies.hpp"

#include <windows.h>

#include <algorithm>
#include <string_view>

namespace QuorventaTool {

namespace {

std::string Utf8Of(std::wstring_view text)
{
    const int size = static_cast<int>(text.size());
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(std::max(length, 0)), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

int CALLBACK AddFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM names)
{
    // Vertical writing's copies of a family start with '@'.
    if (font->lfFaceName[0] != L'@')
        reinterpret_cast<std::vector<std::string>*>(names)->push_back(Utf8Of(font->lfFaceName));
    return 1;
}

}  // namespace

// GDI enumerates every family once per character set: an empty face name asks for all.
std::vector<std::string> SystemFontFamilies()
{
    LOGFONTW font{};
    font.lfCharSet = DEFAULT_CHARSET;
    std::vector<std::string> names;
    const HDC screen = ::GetDC(nullptr);
    ::EnumFontFamiliesExW(screen, &font, AddFamily, reinterpret_cast<LPARAM>(&names), 0);
    ::ReleaseDC(nullptr, screen);
    return names;
}

// GDI draws its own substitutes for a face name it lacks, without saying so.
std::optional<std::string> MetricSubstitute(const std::string&) { return std::nullopt; }

}  // namespace QuorventaTool
