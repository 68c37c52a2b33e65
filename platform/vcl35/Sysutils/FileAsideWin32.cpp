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

#include "FileAsideInternal.hpp"
#include "Utf16Win32Internal.hpp"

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
        throw EWriteError("Cannot write " + Quoted(target) + ": it is " +
                          ((status.st_mode & _S_IFDIR) ? "a folder" : "a special file") + ", not a regular file");
}

bool SetDeletedOnClose(HANDLE file, bool deleted)
{
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = deleted;
    return ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
}

}  // namespace

namespace Detail {

// Temporaries are always named here.
TNamedTemporariesOnly::TNamedTemporariesOnly() = default;
TNamedTemporariesOnly::~TNamedTemporariesOnly() = default;

}  // namespace Detail

TFileAside::TFileAside(std::string target) : target_(std::move(target)), replaced_(target_)
{
    CheckReplaceable(target_);
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
        temporary_ = TemporaryName(target_);
        file = ::CreateFileW(Detail::Utf8ToUtf16(temporary_).c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (file == INVALID_HANDLE_VALUE)
        throw EFCreateError("Cannot create " + Quoted(target_) + ": " + Detail::SystemErrorText(::GetLastError()));
    // However the process ends before Commit, the system deletes the temporary as its last handle
    // closes: the console's Ctrl-C and a kill run none of this program's cleanup.
    if (!SetDeletedOnClose(file, true)) {
        const DWORD error = ::GetLastError();
        ::CloseHandle(file);
        ::DeleteFileW(Detail::Utf8ToUtf16(temporary_).c_str());
        throw EFCreateError("Cannot create " + Quoted(target_) + ": " + Detail::SystemErrorText(error));
    }
    fd_ = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(file), _O_WRONLY | _O_BINARY);
    if (fd_ < 0) {
        ::CloseHandle(file);
        throw EFCreateError("Cannot create " + Quoted(target_) + ": " + std::strerror(errno));
    }
}

TFileAside::~TFileAside()
{
    if (fd_ >= 0)
        ::_close(fd_);
    else if (!committed_)
        ::_wunlink(Detail::Utf8ToUtf16(temporary_).c_str());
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
    if (!SetDeletedOnClose(reinterpret_cast<HANDLE>(::_get_osfhandle(fd_)), false))
        throw EWriteError("Cannot save " + Quoted(target_) + ": " + Detail::SystemErrorText(::GetLastError()));
    if (::_close(std::exchange(fd_, -1)) != 0) Fail("close", errno);
    // The system's rename does not replace an existing file; this does, in one step.
    if (!::MoveFileExW(Detail::Utf8ToUtf16(temporary_).c_str(), Detail::Utf8ToUtf16(target_).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        throw EWriteError("Cannot save " + Quoted(target_) + " (rename): " + Detail::SystemErrorText(::GetLastError()));
    committed_ = true;
}

// The system deletes the temporaries itself when the process ends (see the constructor).
void TFileAside::RemovePendingTemporaries() {}

void TFileAside::Fail(const char* what, int error) const
{
    throw EWriteError("Cannot save " + Quoted(target_) + " (" + what + "): " + std::strerror(error));
}

}  // namespace Sysutils
