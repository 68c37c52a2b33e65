#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include <quorventa/Sysutils.hpp>

namespace Sysutils {

namespace {

// The names of the temporaries not yet committed, where a signal handler can reach them without
// taking a lock or allocating. A slot is free (0), being written (1) or holds a name (2).
struct TPendingSlot {
    std::atomic<int> State{0};
    char Name[PATH_MAX] = {};
};
static_assert(std::atomic<int>::is_always_lock_free);
constexpr int PendingSlots = 32;
TPendingSlot pendingSlots[PendingSlots];

int KeepPending(const std::string& name)
{
    if (name.size() >= PATH_MAX) return -1;
    for (int slot = 0; slot < PendingSlots; ++slot) {
        int free = 0;
        if (!pendingSlots[slot].State.compare_exchange_strong(free, 1)) continue;
        std::memcpy(pendingSlots[slot].Name, name.c_str(), name.size() + 1);
        pendingSlots[slot].State.store(2);
        return slot;
    }
    return -1;
}

void ForgetPending(int slot)
{
    if (slot >= 0) pendingSlots[slot].State.store(0);
}

// Signals stay blocked from creating the temporary until its name is kept, so that a handler
// calling RemovePendingTemporaries never misses one.
class TSignalsBlocked {
public:
    TSignalsBlocked()
    {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &saved_);
    }
    ~TSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
    TSignalsBlocked(const TSignalsBlocked&) = delete;
    TSignalsBlocked& operator=(const TSignalsBlocked&) = delete;

private:
    sigset_t saved_;
};

constexpr int MostLinks = 40;

// The file a chain of symbolic links leads to; the target itself when it is no link (or missing).
std::string LinkedFile(const std::string& target)
{
    std::string path = target;
    for (int hops = 0; hops < MostLinks; ++hops) {
        char next[PATH_MAX];
        const ssize_t length = ::readlink(path.c_str(), next, sizeof next);
        if (length < 0) return path;
        if (static_cast<std::size_t>(length) == sizeof next)
            throw EFOpenError("Cannot write " + Quoted(target) + ": a symbolic link on its way is too long");
        std::string linked(next, static_cast<std::size_t>(length));
        const std::size_t slash = path.rfind('/');
        if (linked.front() != '/' && slash != std::string::npos) linked = path.substr(0, slash + 1) + linked;
        path = std::move(linked);
    }
    throw EFOpenError("Cannot write " + Quoted(target) + ": it leads through more than " + std::to_string(MostLinks) +
                      " symbolic links");
}

// The permission bits the finished file gets: those of the file it replaces, else those of any
// new file. EFOpenError when what it replaces is no regular file.
mode_t ModeFor(const std::string& target, const std::string& replaced)
{
    struct stat status {};
    if (::stat(replaced.c_str(), &status) == 0) {
        if (!S_ISREG(status.st_mode))
            throw EFOpenError("Cannot write " + Quoted(target) + ": it is " + FileKindText(status.st_mode) +
                              ", not a regular file");
        return status.st_mode & 07777;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

TFileAside::TFileAside(std::string target)
    : target_(std::move(target)), replaced_(LinkedFile(target_)), temporary_(replaced_ + ".XXXXXX")
{
    const mode_t mode = ModeFor(target_, replaced_);
    std::vector<char> name(temporary_.begin(), temporary_.end());
    name.push_back('\0');
    {
        const TSignalsBlocked blocked;
        fd_ = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd_ >= 0) pendingSlot_ = KeepPending(name.data());
    }
    if (fd_ < 0) throw EFCreateError("Cannot create " + Quoted(target_) + ": " + std::strerror(errno));
    temporary_.assign(name.data());
    // mkostemp makes the file private.
    ::fchmod(fd_, mode);
}

TFileAside::~TFileAside()
{
    if (fd_ >= 0) ::close(fd_);
    if (!committed_) ::unlink(temporary_.c_str());
    ForgetPending(pendingSlot_);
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
    if (::close(std::exchange(fd_, -1)) != 0) Fail("close", errno);
    if (std::rename(temporary_.c_str(), replaced_.c_str()) != 0) Fail("rename", errno);
    committed_ = true;
    ForgetPending(std::exchange(pendingSlot_, -1));
}

void TFileAside::RemovePendingTemporaries()
{
    for (TPendingSlot& slot : pendingSlots)
        if (slot.State.load() == 2) ::unlink(slot.Name);
}

void TFileAside::Fail(const char* what, int error) const
{
    throw EWriteError("Cannot save " + Quoted(target_) + " (" + what + "): " + std::strerror(error));
}

}  // namespace Sysutils
