// Internal to vcl35.bpl; not installed.
#pragma once
// The unit's own reader of the module formats (resource directory, version information,
// PACKAGEINFO, PE modules); only the loader and the resource reader parse bytes.
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <utility>

#include <quorventa/Resources.hpp>
#include <quorventa/Sysutils.hpp>

namespace Resources::Detail {

// Little-endian input over bytes from outside: every read is checked, a fault raises EReadError
// naming where, the fault and the offset.
class TByteReader {
public:
    TByteReader(std::span<const std::uint8_t> bytes, std::string where) : bytes_(bytes), where_(std::move(where)) {}

    std::size_t Offset() const { return offset_; }
    std::size_t Remaining() const { return bytes_.size() - offset_; }
    void Seek(std::size_t offset)
    {
        if (offset > bytes_.size())
            throw Sysutils::EReadError(where_ + ": offset " + std::to_string(offset) + " lies beyond the end (" +
                                       std::to_string(bytes_.size()) + " bytes)");
        offset_ = offset;
    }
    std::span<const std::uint8_t> Take(std::size_t count, const char* what)
    {
        if (count > Remaining())
            Fail(std::string(what) + " of " + std::to_string(count) + " bytes reaches beyond the end");
        const auto part = bytes_.subspan(offset_, count);
        offset_ += count;
        return part;
    }
    std::uint8_t U8(const char* what) { return Take(1, what)[0]; }
    std::uint16_t U16(const char* what)
    {
        const auto b = Take(2, what);
        return static_cast<std::uint16_t>(b[0] | b[1] << 8);
    }
    std::uint32_t U32(const char* what)
    {
        const auto b = Take(4, what);
        return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
               static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
    }
    // 8-bit characters up to a NUL, which is consumed.
    std::string CString(const char* what)
    {
        const std::size_t start = offset_;
        while (offset_ < bytes_.size() && bytes_[offset_] != 0) ++offset_;
        if (offset_ == bytes_.size()) {
            offset_ = start;
            Fail(std::string(what) + " has no terminating NUL");
        }
        ++offset_;
        return std::string(reinterpret_cast<const char*>(bytes_.data()) + start, offset_ - 1 - start);
    }
    void AlignTo(std::size_t boundary)
    {
        Seek(std::min(bytes_.size(), (offset_ + boundary - 1) / boundary * boundary));
    }
    [[noreturn]] void Fail(const std::string& what) const
    {
        throw Sysutils::EReadError(where_ + ": " + what + " at offset " + std::to_string(offset_));
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::string where_;
    std::size_t offset_ = 0;
};

// A key under which equal ids compare equal, names ignoring case.
inline std::string IdKey(const TResourceId& id)
{
    return id.IsName() ? "$" + Sysutils::UpperCase(id.Name) : std::to_string(id.Id);
}

}  // namespace Resources::Detail
