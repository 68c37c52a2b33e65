/*
 * Opens, reads and closes files through the C runtime's descriptor calls. OpenRegular checks the
 * kind of file twice: by name, which gives a folder its own message, and on the open descriptor,
 * since the name may lead to another file by then. The size is taken from the descriptor too.
 */
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <quorventa/Sysutils.hpp>

#include "OutsideFileAccessInternal.hpp"
#include "Utf16Win32Internal.hpp"

namespace Sysutils {

std::string FileKindText(unsigned mode)
{
    if (mode & _S_IFREG) return "a regular file";
    if (mode & _S_IFDIR) return "a folder";
    if (mode & _S_IFCHR) return "a character device";
    if (mode & _S_IFIFO) return "a pipe";
    return "a special file";
}

namespace Detail {

namespace {

void RefuseUnlessRegular(const std::string& what, const std::string& fileName, unsigned mode)
{
    if (!(mode & _S_IFREG)) RefuseToRead(what, fileName, "it is " + FileKindText(mode) + ", not a regular file");
}

}  // namespace

// A folder cannot be opened at all; it is named as what it is all the same.
int OpenRegular(const std::string& fileName, const std::string& what, std::uint64_t& size)
{
    // A name that is not UTF-8 raises EConvertError here, before any file is touched.
    const std::wstring wide = Utf8ToUtf16(fileName);
    struct _stat64 status {};
    if (::_wstat64(wide.c_str(), &status) == 0) RefuseUnlessRegular(what, fileName, status.st_mode);
    // Without _O_BINARY the runtime would turn CR LF into LF and take a Ctrl+Z as the end of the
    // file.
    TReadDescriptor file(::_wopen(wide.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT));
    if (file.Fd() < 0) throw EFOpenError("Cannot open " + what + " " + Quoted(fileName) + ": " + std::strerror(errno));
    if (::_fstat64(file.Fd(), &status) != 0) RefuseToRead(what, fileName, std::strerror(errno));
    RefuseUnlessRegular(what, fileName, status.st_mode);
    size = static_cast<std::uint64_t>(status.st_size);
    return file.Release();
}

void CloseDescriptor(int fd) { ::_close(fd); }

std::size_t ReadSome(int fd, char* into, std::size_t count, const std::string& fileName, const std::string& what)
{
    // _read takes an unsigned count and returns an int, so the cap keeps both in range; a caller
    // that wants more has to call again.
    const int read = ::_read(fd, into, static_cast<unsigned>(std::min<std::size_t>(count, 1u << 30)));
    if (read < 0) RefuseToRead(what, fileName, std::strerror(errno));
    return static_cast<std::size_t>(read);
}

}  // namespace Detail

}  // namespace Sysutils
