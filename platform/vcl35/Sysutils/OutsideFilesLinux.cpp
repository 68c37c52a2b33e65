/*
 * Opens and reads regular files on Linux within a byte limit. Every path goes through OpenRegular,
 * which settles what kind of file it is; the size is then tested twice for a whole read, once from
 * the file's status and once by counting bytes in ReadUpTo. A head read uses the same loop but
 * accepts a longer file. Descriptors travel between the steps inside TDescriptor, so a throw
 * closes them.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <quorventa/Sysutils.hpp>

namespace Sysutils {

namespace {

// Closes the descriptor unless it is handed on.
struct TDescriptor {
    int Fd;
    ~TDescriptor()
    {
        if (Fd >= 0) ::close(Fd);
    }
    // After this the object holds -1 and the receiver must close the descriptor.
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

}  // namespace

// The mode is the st_mode of a stat call. The symbolic link case cannot come from stat or fstat as
// used here, since both describe what a link leads to.
std::string FileKindText(unsigned mode)
{
    if (S_ISREG(mode)) return "a regular file";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISFIFO(mode)) return "a FIFO (named pipe)";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISLNK(mode)) return "a symbolic link";
    return "a special file";
}

namespace {

int OpenRegular(const std::string& fileName, const std::string& what, struct stat& status)
{
    // Opening comes before the kind check, so the flags must make it harmless for other kinds:
    // without O_NONBLOCK a FIFO with no writer would hang here.
    TDescriptor file{::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
    if (file.Fd < 0) {
        // The stat call may change errno, and the message must give the reason the open failed.
        const int error = errno;
        // A socket cannot be opened at all; it is named as what it is all the same.
        if (::stat(fileName.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
            Refuse(what, fileName, "it is " + FileKindText(status.st_mode) + ", not a regular file");
        throw EFOpenError("Cannot open " + what + " " + Quoted(fileName) + ": " + std::strerror(error));
    }
    if (::fstat(file.Fd, &status) != 0) Refuse(what, fileName, std::strerror(errno));
    // Judged from the descriptor's status, so replacing the name after the open does not change
    // the answer.
    if (!S_ISREG(status.st_mode)) Refuse(what, fileName, "it is " + FileKindText(status.st_mode) + ", not a regular file");
    return file.Release();
}

// Up to maxBytes of the open file, and whether more followed.
std::string ReadUpTo(TDescriptor& file, const std::string& fileName, std::uint64_t maxBytes, const std::string& what,
                     bool& more)
{
    struct stat status {};
    ::fstat(file.Fd, &status);
    std::string bytes;
    // Capping the reservation at maxBytes keeps a huge reported size from claiming memory that the
    // read would not fill.
    bytes.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(status.st_size), maxBytes)));
    char chunk[1 << 16];
    more = false;
    for (;;) {
        // The extra byte tells a file of exactly maxBytes from a longer one. With a limit of 100
        // and 100 bytes already held, one byte is still wanted: reading 0 means the end, reading 1
        // sets more.
        const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof chunk, maxBytes - bytes.size() + 1));
        const ssize_t count = ::read(file.Fd, chunk, wanted);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) Refuse(what, fileName, std::strerror(errno));
        if (count == 0) return bytes;
        // Trims the probing byte, so the result does not exceed maxBytes.
        const std::size_t kept = static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(count), maxBytes - bytes.size()));
        bytes.append(chunk, kept);
        if (kept < static_cast<std::size_t>(count)) {
            more = true;
            return bytes;
        }
    }
}

}  // namespace

int OpenRegularFile(const std::string& fileName, std::uint64_t maxBytes, const std::string& what)
{
    struct stat status {};
    TDescriptor file{OpenRegular(fileName, what, status)};
    // Refuses an oversized file before any content is read; the descriptor is closed as the
    // exception leaves.
    if (static_cast<std::uint64_t>(status.st_size) > maxBytes)
        TooLarge(what, fileName, maxBytes, std::to_string(status.st_size));
    return file.Release();
}

std::string ReadRegularFile(const std::string& fileName, std::uint64_t maxBytes, const std::string& what)
{
    TDescriptor file{OpenRegularFile(fileName, maxBytes, what)};
    bool more = false;
    std::string bytes = ReadUpTo(file, fileName, maxBytes, what, more);
    // Catches files whose status understates them, such as those in /proc that report size 0, and
    // files that grew after the check.
    if (more) TooLarge(what, fileName, maxBytes, "more than " + std::to_string(maxBytes));
    return bytes;
}

// Omits the size check on purpose of its result: the first maxBytes bytes, or the whole file when
// it is shorter.
std::string ReadRegularFileHead(const std::string& fileName, std::uint64_t maxBytes, const std::string& what)
{
    struct stat status {};
    TDescriptor file{OpenRegular(fileName, what, status)};
    bool more = false;
    return ReadUpTo(file, fileName, maxBytes, what, more);
}

}  // namespace Sysutils
