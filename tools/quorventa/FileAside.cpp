/*
 * Creates a uniquely named file next to the target, hands out its descriptor and renames it on
 * Commit. Being in the same folder keeps both names on one file system, which rename needs.
 */
#include "FileAside.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include <Sysutils.hpp>

namespace QuorventaTool {

TFileAside::TFileAside(std::string target) : target_(std::move(target)), temporary_(target_ + ".XXXXXX")
{
    // mkstemp writes the chosen name over the X's, so it needs a writable, null-terminated copy.
    std::vector<char> name(temporary_.begin(), temporary_.end());
    name.push_back('\0');
    fd_ = ::mkstemp(name.data());
    if (fd_ < 0)
        throw Sysutils::EFOpenError("Cannot create a file beside '" + target_ + "': " + std::strerror(errno));
    temporary_.assign(name.data());
    // mkstemp makes the file private; the result gets the permissions of any new file.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd_, 0666 & ~mask);
}

TFileAside::~TFileAside()
{
    if (fd_ >= 0) ::close(fd_);
    if (!committed_) ::unlink(temporary_.c_str());
}

// Leaves -1 behind, so the destructor does not close a descriptor that now belongs to the caller.
int TFileAside::TakeDescriptor() { return std::exchange(fd_, -1); }

void TFileAside::Commit()
{
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0)
        throw Sysutils::EWriteError("Cannot move the finished file to '" + target_ + "': " + std::strerror(errno));
    // Set only after success, so a failed rename still has the destructor remove the temporary
    // file.
    committed_ = true;
}

}  // namespace QuorventaTool
