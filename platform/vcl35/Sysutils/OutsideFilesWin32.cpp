/*
 * Opens and reads regular files on Windows through the C runtime, converting UTF-8 names to UTF-16
 * for the wide calls. OpenRegular checks the kind by name and again by descriptor, OpenRegularFile
 * adds the reported size, and ReadUpTo enforces the limit on the bytes that arrive.
 * ReadRegularFile refuses a file over the limit, while ReadRegularFileHead returns its beginning.
 */
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <quorventa/Sysutils.hpp>

#include "Utf16Win32.hpp"

namespace Sysutils {

namespace {

// Closes the descriptor unless it is handed on.
struct TDescriptor {
    int Fd;
    ~TDescriptor()
    {
        if (Fd >= 0) ::_close(Fd);
    }
    // Hands ownership to the caller; the -1 left here makes the destructor do nothing.
    int Release() { return std::exchange(Fd, -1); }
};

[[noreturn]] void Refuse(const std::string& what, const std::string& fileName, const std::string& why)
{
    throw EFOpenError("Cannot read " + what + " " + Quoted(fileName) + ": " + why);
}

[[noreturn]] void TooLarge(const std::string& what, const std::string& fileName, std::uint64_t maxBytes,
                           const std::string& size)
{
    Refuse(what, fileName,
           "it holds " + size + " bytes, more than the " + std::to_string(maxBytes) + " a " + what + " may hold");
}

// Returns normally only for a regular file; otherwise Refuse throws with the kind in the message.
void RefuseUnlessRegular(const std::string& what, const std::string& fileName, unsigned mode)
{
    if (!(mode & _S_IFREG)) Refuse(what, fileName, "it is " + FileKindText(mode) + ", not a regular file");
}

// A folder cannot be opened at all; it is named as what it is all the same.
int OpenRegular(const std::string& fileName, const std::string& what, struct _stat64& status)
{
    const std::wstring wide = Detail::Utf8ToUtf16(fileName);
    // A failing stat is passed over here, so that a missing file is reported by the open below
    // with its own errno.
    if (::_wstat64(wide.c_str(), &status) == 0) RefuseUnlessRegular(what, fileName, status.st_mode);
    // Binary mode keeps the bytes as stored: text mode would turn CR LF into LF and treat Ctrl-Z
    // as the end of the file.
    TDescriptor file{::_wopen(wide.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT)};
    if (file.Fd < 0) throw EFOpenError("Cannot open " + what + " " + Quoted(fileName) + ": " + std::strerror(errno));
    if (::_fstat64(file.Fd, &status) != 0) Refuse(what, fileName, std::strerror(errno));
    // Checked again because the name may have come to mean another file between the first check
    // and the open.
    RefuseUnlessRegular(what, fileName, status.st_mode);
    return file.Release();
}

// Up to maxBytes of the open file, and whether more followed.
std::string ReadUpTo(TDescriptor& file, const std::string& fileName, std::uint64_t maxBytes, const std::string& what,
                     bool& more)
{
    struct _stat64 status {};
    ::_fstat64(file.Fd, &status);
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(status.st_size), maxBytes)));
    char chunk[1 << 16];
    more = false;
    for (;;) {
        // At most 65536, so it fits the unsigned count _read takes. The added byte reveals a
        // longer file: with a limit of 4 and 5 bytes stored, 5 are read, 4 kept and more is set.
        const auto wanted = static_cast<unsigned>(std::min<std::uint64_t>(sizeof chunk, maxBytes - bytes.size() + 1));
        const int count = ::_read(file.Fd, chunk, wanted);
        if (count < 0) Refuse(what, fileName, std::strerror(errno));
        if (count == 0) return bytes;
        const auto kept = static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(count), maxBytes - bytes.size()));
        bytes.append(chunk, kept);
        if (kept < static_cast<std::size_t>(count)) {
            more = true;
            return bytes;
        }
    }
}

}  // namespace

// The runtime's kind constants are separate bits, so each can be tested with a mask; the fallback
// covers a mode with none of them.
std::string FileKindText(unsigned mode)
{
    if (mode & _S_IFREG) return "a regular file";
    if (mode & _S_IFDIR) return "a folder";
    if (mode & _S_IFCHR) return "a character device";
    if (mode & _S_IFIFO) return "a pipe";
    return "a special file";
}

int OpenRegularFile(const std::string& fileName, std::uint64_t maxBytes, const std::string& what)
{
    struct _stat64 status {};
    TDescriptor file{OpenRegular(fileName, what, status)};
    // An early refusal from the reported size, which also gives the exact number for the message.
    if (static_cast<std::uint64_t>(status.st_size) > maxBytes)
        TooLarge(what, fileName, maxBytes, std::to_string(status.st_size));
    return file.Release();
}

std::string ReadRegularFile(const std::string& fileName, std::uint64_t maxBytes, const std::string& what)
{
    TDescriptor file{OpenRegularFile(fileName, maxBytes, what)};
    bool more = false;
    std::string bytes = ReadUpTo(file, fileName, maxBytes, what, more);
    // The file outgrew the size seen at opening, so only a lower bound can be named.
    if (more) TooLarge(what, fileName, maxBytes, "more than " + std::to_string(maxBytes));
    return bytes;
}

std::string ReadRegularFileHead(const std::string& fileName, std::uint64_t maxBytes, const std::string& what)
{
    struct _stat64 status {};
    TDescriptor file{OpenRegular(fileName, what, status)};
    bool more = false;
    return ReadUpTo(file, fileName, maxBytes, what, more);
}

}  // namespace Sysutils
