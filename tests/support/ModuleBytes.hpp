#pragma once
// Bytes spelled out field by field, little-endian: expected resources and hand-made broken input.
#include <cstdint>
#include <string_view>
#include <vector>

namespace QvTest {

class TBytes {
public:
    TBytes& U8(std::uint8_t value)
    {
        Data.push_back(value);
        return *this;
    }
    TBytes& U16(std::uint16_t value) { return U8(value & 0xFF).U8(value >> 8); }
    TBytes& U32(std::uint32_t value) { return U16(value & 0xFFFF).U16(value >> 16); }
    // 8-bit characters, no terminator.
    TBytes& Text(std::string_view text)
    {
        for (const char c : text) U8(static_cast<std::uint8_t>(c));
        return *this;
    }
    // The text and its NUL unit.
    TBytes& Utf16(std::u16string_view text)
    {
        for (const char16_t unit : text) U16(unit);
        return U16(0);
    }
    TBytes& Pad()
    {
        while (Data.size() % 4 != 0) U8(0);
        return *this;
    }
    // A version block's header and key, padded to its value.
    TBytes& Block(std::uint16_t length, std::uint16_t valueLength, std::uint16_t type, std::u16string_view key)
    {
        return Pad().U16(length).U16(valueLength).U16(type).Utf16(key).Pad();
    }
    TBytes& String(std::uint16_t length, std::u16string_view key, std::u16string_view value)
    {
        return Block(length, static_cast<std::uint16_t>(value.size() + 1), 1, key).Utf16(value);
    }

    std::vector<std::uint8_t> Data;
};

}  // namespace QvTest
