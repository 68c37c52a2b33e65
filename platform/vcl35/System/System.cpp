#include <quorventa/System.hpp>

#include <array>
#include <cstdio>

#include <quorventa/UnitCounter.hpp>

namespace System {

AnsiString::AnsiString() = default;
AnsiString::AnsiString(const char* text) : text_(text ? text : "") {}
AnsiString::AnsiString(std::string text) : text_(std::move(text)) {}
AnsiString::AnsiString(std::string_view text) : text_(text) {}

namespace {

[[noreturn]] void ThrowIndexError(int index, int length)
{
    throw Sysutils::ERangeError("AnsiString index " + std::to_string(index) + " is outside 1.." +
                                std::to_string(length));
}

// Code points of 0x80..0x9F; 0 marks the five codes Windows-1252 leaves undefined.
constexpr std::array<char32_t, 32> Cp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

int UnicodeToCp1252(char32_t code)
{
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) return static_cast<int>(code);
    for (std::size_t i = 0; i < Cp1252High.size(); ++i)
        if (Cp1252High[i] == code && code != 0) return static_cast<int>(0x80 + i);
    return -1;
}

std::string CodePointName(char32_t code)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(code));
    return buffer;
}

[[noreturn]] void ThrowBadUtf8(std::size_t offset)
{
    throw Sysutils::EConvertError("Invalid UTF-8 sequence at byte " + std::to_string(offset));
}

// Decodes one UTF-8 sequence at text[offset], advancing offset past it.
char32_t DecodeUtf8(std::string_view text, std::size_t& offset)
{
    const std::size_t start = offset;
    const auto lead = static_cast<unsigned char>(text[offset++]);
    if (lead < 0x80) return lead;
    int extra = lead >= 0xF0 && lead <= 0xF4 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 && lead < 0xE0 ? 1 : -1;
    if (extra < 0 || lead > 0xF4) ThrowBadUtf8(start);
    char32_t code = lead & (0x3F >> extra);
    for (; extra > 0; --extra) {
        if (offset >= text.size()) ThrowBadUtf8(start);
        const auto next = static_cast<unsigned char>(text[offset++]);
        if ((next & 0xC0) != 0x80) ThrowBadUtf8(start);
        code = (code << 6) | (next & 0x3F);
    }
    const std::size_t length = offset - start;
    if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
        (code >= 0xD800 && code <= 0xDFFF))
        ThrowBadUtf8(start);
    return code;
}

void AppendUtf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace

char& AnsiString::operator[](const int index)
{
    if (index < 1 || index > Length()) ThrowIndexError(index, Length());
    return text_[static_cast<std::size_t>(index - 1)];
}

char AnsiString::operator[](const int index) const
{
    if (index < 1 || index > Length()) ThrowIndexError(index, Length());
    return text_[static_cast<std::size_t>(index - 1)];
}

AnsiString& AnsiString::operator+=(const AnsiString& other)
{
    text_ += other.text_;
    return *this;
}

char32_t Cp1252ToUnicode(unsigned char code) { return code >= 0x80 && code < 0xA0 ? Cp1252High[code - 0x80] : code; }

AnsiString Utf8ToAnsi(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t offset = 0; offset < utf8.size();) {
        const char32_t code = DecodeUtf8(utf8, offset);
        const int ansi = UnicodeToCp1252(code);
        if (ansi < 0) throw Sysutils::EConvertError("Character " + CodePointName(code) + " has no Windows-1252 form");
        out += static_cast<char>(ansi);
    }
    return AnsiString(std::move(out));
}

bool IsUtf8(std::string_view text)
{
    try {
        for (std::size_t offset = 0; offset < text.size();) DecodeUtf8(text, offset);
        return true;
    } catch (const Sysutils::EConvertError&) {
        return false;
    }
}

std::string AnsiToUtf8(const AnsiString& text)
{
    std::string out;
    out.reserve(text.str().size());
    for (const char c : text.str()) {
        const char32_t code = Cp1252ToUnicode(static_cast<unsigned char>(c));
        AppendUtf8(out, code == 0 && c != 0 ? U'\uFFFD' : code);
    }
    return out;
}

bool TMetaClass::InheritsFrom(const TMetaClass* other) const
{
    for (const TMetaClass* meta = this; meta; meta = meta->Parent)
        if (meta == other) return true;
    return false;
}

TObject::TObject() = default;
TObject::~TObject() = default;

void TObject::Dispatch(void* message) { DefaultHandler(message); }
void TObject::DefaultHandler(void*) {}

const TMetaClass* TObject::StaticClass()
{
    static const TMetaClass meta{"TObject", "System", nullptr, nullptr, nullptr};
    return &meta;
}

const TMetaClass* TObject::ClassType() const { return StaticClass(); }

QV_COUNTING_UNIT_ENTRIES()

}  // namespace System
