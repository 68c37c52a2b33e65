/*
 * Opens, reads and closes files through the POSIX calls, beneath the portable code that applies
 * the size limits. OpenRegular opens first and then inspects the descriptor, so the kind and size
 * it reports belong to the very file that will be read, even if the name comes to mean another one
 * meanwhile. Failures leave as EFOpenError with the system's reason or the kind of file found.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <quorventa/Sysutils.hpp>

#include "OutsideFileAccessInternal.hpp"

namespace Sysutils {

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

namespace Detail {

namespace {

void RefuseUnlessRegular(const std::string& what, const std::string& fileName, mode_t mode)
{
    if (!S_ISREG(mode)) RefuseToRead(what, fileName, "it is " + FileKindText(mode) + ", not a regular file");
}

}  // namespace

// Opened without blocking, so that a FIFO is refused rather than waited on.
int OpenRegular(const std::string& fileName, const std::string& what, std::uint64_t& size)
{
    TReadDescriptor file(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat status {};
    if (file.Fd() < 0) {
        // Kept before stat is called, which may overwrite errno; the message must give the reason
        // the open failed.
        const int error = errno;
        // A socket cannot be opened at all; it is named as what it is all the same.
        if (::stat(fileName.c_str(), &status) == 0) RefuseUnlessRegular(what, fileName, status.st_mode);
        throw EFOpenError("Cannot open " + what + " " + Quoted(fileName) + ": " + std::strerror(error));
    }
    if (::fstat(file.Fd(), &status) != 0) RefuseToRead(what, fileName, std::strerror(errno));
    RefuseUnlessRegular(what, fileName, status.st_mode);
    size = static_cast<std::uint64_t>(status.st_size);
    return file.Release();
}

void CloseDescriptor(int fd) { ::close(fd); }

std::size_t ReadSome(int fd, char* into, std::size_t count, const std::string& fileName, const std::string& what)
{
    for (;;) {
        // A signal can interrupt a read before any byte arrives, which sets EINTR; the read is
        // then tried again. A result of 0 is the end of the file.
        const ssize_t read = ::read(fd, into, count);
        if (read >= 0) return static_cast<std::size_t>(read);
        if (errno != EINTR) RefuseToRead(what, fileName, std::strerror(errno));
    }
}

}  // namespace Detail

}  // namespace Sysutils
