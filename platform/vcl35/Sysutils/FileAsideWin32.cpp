#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>

#include <quorventa/Sysutils.hpp>

#include "Utf16Win32.hpp"

namespace Sysutils {

namespace {

// A name beside the target that no other writer takes: the process, a count within it, and a
// creation that fails when the file exists.
std::string TemporaryName(const std::string& target)
{
    static std::atomic<unsigned> count;
    return target + "." + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(++count) + ".tmp";
}

// Only a regular file or none may be replaced.
void CheckReplaceable(const std::string& target)
{
    struct _stat64 status {};
    if (::_wstat64(Detail::Utf8ToUtf16(target).c_str(), &status) == 0 && !(status.st_mode & _S_IFREG))
        throw EFOpenError("Cannot write " + Quoted(target) + ": it is " +
                          ((status.st_mode & _S_IFDIR) ? "a folder" : "a special file") + ", not a regular file");
}

}  // namespace

TFileAside::TFileAside(std::string target) : target_(std::move(target)), replaced_(target_)
{
    CheckReplaceable(target_);
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        temporary_ = TemporaryName(target_);
        fd_ = ::_wopen(Detail::Utf8ToUtf16(temporary_).c_str(),
                       _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
        if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) throw EFOpenError("Cannot create a file beside " + Quoted(target_) + ": " + std::strerror(errno));
}

TFileAside::~TFileAside()
{
    if (fd_ >= 0) ::_close(fd_);
    if (!committed_) ::_wunlink(Detail::Utf8ToUtf16(temporary_).c_str());
}

void TFileAside::Write(std::string_view bytes)
{
    while (!bytes.empty()) {
        const unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(bytes.size(), 1u << 30));
        const int written = ::_write(fd_, bytes.data(), chunk);
        if (written <= 0) Fail("write", written < 0 ? errno : ENOSPC);
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void TFileAside::Commit()
{
    if (::_commit(fd_) != 0) Fail("flush", errno);
    if (::_close(std::exchange(fd_, -1)) != 0) Fail("close", errno);
    // The system's rename does not replace an existing file; this does, in one step.
    if (!::MoveFileExW(Detail::Utf8ToUtf16(temporary_).c_str(), Detail::Utf8ToUtf16(target_).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        throw EWriteError("Cannot save " + Quoted(target_) + " (rename): " + Detail::SystemErrorText(::GetLastError()));
    committed_ = true;
}

// Temporaries are removed by their objects alone here: the C runtime's signal handlers run on a
// thread of their own, where nothing can be done safely for the others.
void TFileAside::RemovePendingTemporaries() {}

void TFileAside::Fail(const char* what, int error) const
{
    throw EWriteError("Cannot save " + Quoted(target_) + " (" + what + "): " + std::strerror(error));
}

}  // namespace Sysutils
