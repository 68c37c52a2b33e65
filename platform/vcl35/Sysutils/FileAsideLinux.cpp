/*
 * Saves a file by writing a temporary beside the target and renaming it over the target, so a
 * reader finds the old content or the new one, not a mixture. Construction creates the temporary,
 * Write may be called repeatedly, Commit comes last and once, and destruction deletes a temporary
 * that was not committed.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include <quorventa/Sysutils.hpp>

namespace Sysutils {

TFileAside::TFileAside(std::string target) : target_(std::move(target)), temporary_(target_ + ".XXXXXX")
{
    // mkostemp replaces the six X in place, so it needs a writable, null-terminated copy.
    std::vector<char> name(temporary_.begin(), temporary_.end());
    name.push_back('\0');
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0)
        throw EFOpenError("Cannot create a file beside " + Quoted(target_) + ": " + std::strerror(errno));
    temporary_.assign(name.data());
    // mkostemp makes the file private; the result gets the permissions of any new file.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd_, 0666 & ~mask);
}

TFileAside::~TFileAside()
{
    if (fd_ >= 0) ::close(fd_);
    if (!committed_) ::unlink(temporary_.c_str());
}

void TFileAside::Write(std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) Fail("write", written < 0 ? errno : ENOSPC);
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void TFileAside::Commit()
{
    if (::fsync(fd_) != 0) Fail("flush", errno);
    // The descriptor becomes -1 before the result is known, so a failing close is not repeated by
    // the destructor.
    if (::close(std::exchange(fd_, -1)) != 0) Fail("close", errno);
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) Fail("rename", errno);
    committed_ = true;
}

void TFileAside::Fail(const char* what, int error) const
{
    throw EWriteError("Cannot save " + Quoted(target_) + " (" + what + "): " + std::strerror(error));
}

}  // namespace Sysutils
