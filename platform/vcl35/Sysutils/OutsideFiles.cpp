/*
 * Reads files from outside under a byte limit, and turns arbitrary bytes into text that is fit to
 * show. Detail::OpenRegular supplies an open descriptor and the file's size; the code here
 * compares that size with the limit and then counts the bytes again as it reads, since a file can
 * grow in between. A TReadDescriptor holds the descriptor meanwhile, so that a refusal thrown on
 * the way still closes it. PrintableText stands apart from the reading and keeps no state.
 */
#include <algorithm>
#include <cstdio>
#include <utility>

#include <quorventa/Sysutils.hpp>

#include "OutsideFileAccessInternal.hpp"

namespace Sysutils {

namespace {

// The length of the UTF-8 sequence at text[at], 0 when none starts there.
std::size_t Utf8Length(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    // The smallest code point that needs this many bytes. E0 80 80 passes the byte checks but
    // decodes to 0, below 0x800, and is refused as an overlong form.
    char32_t least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        least = 0x10000;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    // The shift leaves the lead byte's payload bits. For E2 82 AC the mask is 0x0F, which leaves
    // 2, and the two six-bit steps then give 0x20AC.
    char32_t code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        code = code << 6 | (byte(at + i) & 0x3F);
    }
    const bool surrogate = code >= 0xD800 && code < 0xE000;
    return code < least || code > 0x10FFFF || surrogate ? 0 : length;
}

std::string HexEscape(const char* prefix, unsigned value, int digits)
{
    char text[16];
    std::snprintf(text, sizeof text, "%s%0*X", prefix, digits, value);
    return text;
}

// The size comes as text because a caller may know only a lower bound for it.
[[noreturn]] void TooLarge(const std::string& what, const std::string& fileName, std::uint64_t maxBytes,
                           const std::string& size)
{
    Detail::RefuseToRead(
        what, fileName,
        "it holds " + size + " bytes, more than the " + std::to_string(maxBytes) + " a " + what + " may hold");
}

// Up to maxBytes of the open file, and whether more followed.
std::string ReadUpTo(int fd, std::uint64_t size, const std::string& fileName, std::uint64_t maxBytes,
                     const std::string& what, bool& more)
{
    std::string bytes;
    // The size only guides the reservation; the loop below runs to the end of the file or to the
    // limit, whatever it said.
    bytes.reserve(static_cast<std::size_t>(std::min(size, maxBytes)));
    char chunk[1 << 16];
    more = false;
    for (;;) {
        // Near the limit this asks for one byte more than may be kept. With maxBytes 10 and 10
        // bytes held, wanted is 1: a count of 0 means the file fits exactly, while a byte that
        // arrives is dropped and sets more.
        const auto wanted =
            static_cast<std::size_t>(std::min<std::uint64_t>(sizeof chunk, maxBytes - bytes.size() + 1));
        const std::size_t count = Detail::ReadSome(fd, chunk, wanted, fileName, what);
        if (count == 0) return bytes;
        const auto kept = static_cast<std::size_t>(std::min<std::uint64_t>(count, maxBytes - bytes.size()));
        bytes.append(chunk, kept);
        if (kept < count) {
            more = true;
            return bytes;
        }
    }
}

}  // namespace

namespace Detail {

TReadDescriptor::~TReadDescriptor()
{
    if (fd_ >= 0) CloseDescriptor(fd_);
}

// Leaves -1 behind, so the destructor closes nothing and the caller owns the descriptor.
int TReadDescriptor::Release() { return std::exchange(fd_, -1); }

void RefuseToRead(const std::string& what, const std::string& fileName, const std::string& why)
{
    throw EFOpenError("Cannot read " + what + " " + Quoted(fileName) + ": " + why);
}

}  // namespace Detail

int OpenRegularFile(const std::string& fileName, std::uint64_t maxBytes, const std::string& what)
{
    std::uint64_t size = 0;
    Detail::TReadDescriptor file(Detail::OpenRegular(fileName, what, size));
    if (size > maxBytes) TooLarge(what, fileName, maxBytes, std::to_string(size));
    return file.Release();
}

std::string ReadRegularFile(const std::string& fileName, std::uint64_t maxBytes, const std::string& what)
{
    std::uint64_t size = 0;
    const Detail::TReadDescriptor file(Detail::OpenRegular(fileName, what, size));
    if (size > maxBytes) TooLarge(what, fileName, maxBytes, std::to_string(size));
    bool more = false;
    std::string bytes = ReadUpTo(file.Fd(), size, fileName, maxBytes, what, more);
    // The file outgrew the limit after its size was taken, and reading stopped there, so its full
    // size is not known.
    if (more) TooLarge(what, fileName, maxBytes, "more than " + std::to_string(maxBytes));
    return bytes;
}

std::string ReadRegularFileHead(const std::string& fileName, std::uint64_t maxBytes, const std::string& what)
{
    std::uint64_t size = 0;
    const Detail::TReadDescriptor file(Detail::OpenRegular(fileName, what, size));
    // Required by ReadUpTo but not looked at: being cut at maxBytes is a normal result here.
    bool more = false;
    return ReadUpTo(file.Fd(), size, fileName, maxBytes, what, more);
}

std::string PrintableText(std::string_view text)
{
    std::string shown;
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte >= 0x20 && byte < 0x7F) {
            shown += text[at++];
            continue;
        }
        const std::size_t length = Utf8Length(text, at);
        // U+0080 to U+009F, the C1 controls, are C2 80 to C2 9F.
        const bool c1 = length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0;
        if (length > 0 && !c1) {
            shown.append(text.substr(at, length));
            at += length;
        } else if (c1) {
            shown += HexEscape("\\u", static_cast<unsigned char>(text[at + 1]), 4);
            at += 2;
        } else {
            // A byte that starts no valid sequence is escaped alone and decoding resumes at the
            // next one, so a stray FF before valid text costs only itself.
            shown += byte == '\n' ? "\\n" : byte == '\r' ? "\\r" : byte == '\t' ? "\\t" : HexEscape("\\x", byte, 2);
            ++at;
        }
    }
    return shown;
}

}  // namespace Sysutils
