// The supported code pages: four single-byte ones by their tables, and UTF-8.
#include <array>
#include <atomic>
#include <cstdio>

#include "CodePageInternal.hpp"
#include <quorventa/System.hpp>

namespace System {

namespace {

using THighHalf = std::array<char32_t, 128>;

// Code points of 0x80..0xFF; 0 marks the codes a page leaves undefined.
constexpr THighHalf Cp1250 = {
    0x20AC, 0,      0x201A, 0,      0x201E, 0x2026, 0x2020, 0x2021, 0,      0x2030, 0x0160, 0x2039, 0x015A,
    0x0164, 0x017D, 0x0179, 0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0,      0x2122,
    0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6,
    0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, 0x00B0, 0x00B1, 0x02DB, 0x0142,
    0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, 0x0154,
    0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD,
    0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA,
    0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4,
    0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};
constexpr THighHalf Cp1251 = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0,      0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, 0x0410,
    0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D,
    0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A,
    0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444,
    0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};
constexpr THighHalf Cp1252 = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152,
    0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122,
    0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178, 0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6,
    0x00A7, 0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF, 0x00B0, 0x00B1, 0x00B2, 0x00B3,
    0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF, 0x00C0,
    0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7, 0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD,
    0x00CE, 0x00CF, 0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7, 0x00D8, 0x00D9, 0x00DA,
    0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF, 0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF, 0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4,
    0x00F5, 0x00F6, 0x00F7, 0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,
};
constexpr THighHalf Cp1253 = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0,      0x2030, 0,      0x2039, 0,
    0,      0,      0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0,      0x2122,
    0,      0x203A, 0,      0,      0,      0,      0x00A0, 0x0385, 0x0386, 0x00A3, 0x00A4, 0x00A5, 0x00A6,
    0x00A7, 0x00A8, 0x00A9, 0,      0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x2015, 0x00B0, 0x00B1, 0x00B2, 0x00B3,
    0x0384, 0x00B5, 0x00B6, 0x00B7, 0x0388, 0x0389, 0x038A, 0x00BB, 0x038C, 0x00BD, 0x038E, 0x038F, 0x0390,
    0x0391, 0x0392, 0x0393, 0x0394, 0x0395, 0x0396, 0x0397, 0x0398, 0x0399, 0x039A, 0x039B, 0x039C, 0x039D,
    0x039E, 0x039F, 0x03A0, 0x03A1, 0,      0x03A3, 0x03A4, 0x03A5, 0x03A6, 0x03A7, 0x03A8, 0x03A9, 0x03AA,
    0x03AB, 0x03AC, 0x03AD, 0x03AE, 0x03AF, 0x03B0, 0x03B1, 0x03B2, 0x03B3, 0x03B4, 0x03B5, 0x03B6, 0x03B7,
    0x03B8, 0x03B9, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BE, 0x03BF, 0x03C0, 0x03C1, 0x03C2, 0x03C3, 0x03C4,
    0x03C5, 0x03C6, 0x03C7, 0x03C8, 0x03C9, 0x03CA, 0x03CB, 0x03CC, 0x03CD, 0x03CE, 0,
};

const THighHalf* HighHalfOf(int codePage)
{
    switch (codePage) {
    case 1250:
        return &Cp1250;
    case 1251:
        return &Cp1251;
    case 1252:
        return &Cp1252;
    case 1253:
        return &Cp1253;
    default:
        return nullptr;
    }
}

bool IsSupported(int codePage) { return codePage == CodePageUtf8 || HighHalfOf(codePage); }

constexpr const char* SupportedPages = "1250, 1251, 1252, 1253 and utf-8";

constexpr char32_t Replacement = 0xFFFD;

// The second byte's range after a lead byte, and how many continuation bytes follow it; none for
// a byte that starts no character.
struct TUtf8Lead {
    int Extra;
    unsigned char Low;
    unsigned char High;
};

constexpr TUtf8Lead Utf8Lead(unsigned char lead)
{
    if (lead < 0x80) return {0, 0, 0};
    if (lead < 0xC2 || lead > 0xF4) return {-1, 0, 0};
    if (lead < 0xE0) return {1, 0x80, 0xBF};
    if (lead < 0xF0)
        return {2, static_cast<unsigned char>(lead == 0xE0 ? 0xA0 : 0x80),
                static_cast<unsigned char>(lead == 0xED ? 0x9F : 0xBF)};
    return {3, static_cast<unsigned char>(lead == 0xF0 ? 0x90 : 0x80),
            static_cast<unsigned char>(lead == 0xF4 ? 0x8F : 0xBF)};
}

// One UTF-8 character at text[offset], offset moved past what it read; broken is set for a
// sequence that is not whole, of which the longest start that could have been is read.
char32_t DecodeUtf8(std::string_view text, std::size_t& offset, bool& broken)
{
    const auto lead = static_cast<unsigned char>(text[offset++]);
    const TUtf8Lead form = Utf8Lead(lead);
    broken = form.Extra < 0;
    if (form.Extra <= 0) return broken ? Replacement : lead;
    char32_t code = lead & (0x3F >> form.Extra);
    for (int k = 0; k < form.Extra; ++k) {
        const unsigned char low = k == 0 ? form.Low : 0x80;
        const unsigned char high = k == 0 ? form.High : 0xBF;
        if (offset >= text.size()) break;
        const auto next = static_cast<unsigned char>(text[offset]);
        if (next < low || next > high) break;
        ++offset;
        code = (code << 6) | (next & 0x3F);
        if (k == form.Extra - 1) return code;
    }
    broken = true;
    return Replacement;
}

// The byte of a single-byte page for a code point; -1 where the page has none.
int SingleByteCode(const THighHalf& high, char32_t code)
{
    if (code < 0x80) return static_cast<int>(code);
    for (std::size_t i = 0; i < high.size(); ++i)
        if (high[i] == code) return static_cast<int>(0x80 + i);
    return -1;
}

// 0 until the program sets a code page.
std::atomic<int> chosenCodePage{0};

}  // namespace

int GetAnsiCodePage()
{
    if (const int chosen = chosenCodePage.load(std::memory_order_acquire)) return chosen;
    static const int system = Detail::SystemAnsiCodePage();
    return system;
}

void SetAnsiCodePage(int codePage)
{
    if (!IsSupported(codePage))
        throw Sysutils::EConvertError("Code page " + std::to_string(codePage) +
                                      " is not supported; the code pages are " + SupportedPages);
    chosenCodePage.store(codePage, std::memory_order_release);
}

int CodePageOfName(std::string_view name)
{
    const std::string folded = Sysutils::LowerCase(name);
    if (folded == "utf-8" || folded == "utf8") return CodePageUtf8;
    std::string_view number = folded;
    for (const std::string_view prefix : {"windows-", "cp"})
        if (number.starts_with(prefix)) number.remove_prefix(prefix.size());
    int codePage = 0;
    for (const char c : number) {
        if (c < '0' || c > '9' || codePage > 100000) {
            codePage = -1;
            break;
        }
        codePage = codePage * 10 + (c - '0');
    }
    if (codePage <= 0 || !IsSupported(codePage))
        throw Sysutils::EConvertError("Code page " + Sysutils::Quoted(name) + " is not supported; the code pages are " +
                                      SupportedPages);
    return codePage;
}

std::string CodePageName(int codePage)
{
    return codePage == CodePageUtf8 ? "UTF-8" : "Windows-" + std::to_string(codePage);
}

std::string CodePointName(char32_t code)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(code));
    return buffer;
}

char32_t SingleByteCharacter(int codePage, unsigned char code)
{
    const THighHalf* const high = HighHalfOf(codePage);
    return code < 0x80 || !high ? code : (*high)[code - 0x80];
}

char32_t NextCharacter(std::string_view text, std::size_t& offset, int codePage)
{
    if (codePage == CodePageUtf8) {
        bool broken = false;
        return DecodeUtf8(text, offset, broken);
    }
    const char32_t code = SingleByteCharacter(codePage, static_cast<unsigned char>(text[offset++]));
    return code == 0 && text[offset - 1] != 0 ? Replacement : code;
}

std::size_t CharacterCount(std::string_view text)
{
    const int codePage = GetAnsiCodePage();
    if (codePage != CodePageUtf8) return text.size();
    std::size_t count = 0;
    for (std::size_t offset = 0; offset < text.size(); ++count)
        if (static_cast<unsigned char>(text[offset]) < 0x80)
            ++offset;
        else
            NextCharacter(text, offset, codePage);
    return count;
}

AnsiString Utf8ToAnsi(std::string_view utf8)
{
    const int codePage = GetAnsiCodePage();
    const THighHalf* const high = HighHalfOf(codePage);
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t offset = 0; offset < utf8.size();) {
        const std::size_t start = offset;
        bool broken = false;
        const char32_t code = DecodeUtf8(utf8, offset, broken);
        if (broken) throw Sysutils::EConvertError("Invalid UTF-8 sequence at byte " + std::to_string(start));
        const int ansi = high ? SingleByteCode(*high, code) : 0;
        if (ansi < 0)
            throw Sysutils::EConvertError("Character " + CodePointName(code) + " has no " + CodePageName(codePage) +
                                          " form");
        if (high)
            out += static_cast<char>(ansi);
        else
            out.append(utf8.substr(start, offset - start));
    }
    return AnsiString(std::move(out));
}

bool IsUtf8(std::string_view text)
{
    for (std::size_t offset = 0; offset < text.size();) {
        bool broken = false;
        DecodeUtf8(text, offset, broken);
        if (broken) return false;
    }
    return true;
}

void AppendUtf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
        return;
    }
    const int extra = code < 0x800 ? 1 : code < 0x10000 ? 2 : 3;
    out += static_cast<char>((0xFF << (7 - extra)) | (code >> (6 * extra)));
    for (int k = extra - 1; k >= 0; --k) out += static_cast<char>(0x80 | ((code >> (6 * k)) & 0x3F));
}

std::string AnsiToUtf8(const AnsiString& text)
{
    const int codePage = GetAnsiCodePage();
    std::string out;
    out.reserve(text.str().size());
    for (std::size_t offset = 0; offset < text.str().size();) AppendUtf8(out, NextCharacter(text, offset, codePage));
    return out;
}

}  // namespace System
