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

#include "FileAsideInternal.hpp"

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

// Signals stay blocked from naming a temporary until its name is kept, so that a handler calling
// RemovePendingTemporaries never misses one.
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
            throw EWriteError("Cannot write " + Quoted(target) + ": a symbolic link on its way is too long");
        std::string linked(next, static_cast<std::size_t>(length));
        const std::size_t slash = path.rfind('/');
        if (linked.front() != '/' && slash != std::string::npos) linked = path.substr(0, slash + 1) + linked;
        path = std::move(linked);
    }
    throw EWriteError("Cannot write " + Quoted(target) + ": it leads through more than " + std::to_string(MostLinks) +
                      " symbolic links");
}

std::atomic<bool> namedTemporariesOnly{false};

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Whether the open of an anonymous file failed for want of support by the kernel or the file
// system rather than for a fault of the folder.
bool AnonymousFilesUnsupported(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

// A name beside the file that no other writer has taken: six random characters after it.
std::string RandomNameBeside(const std::string& file)
{
    static constexpr char Characters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[6];
    if (::getentropy(random, sizeof random) != 0) throw EWriteError("Cannot draw a random name");
    std::string name = file + ".";
    for (const unsigned char byte : random) name += Characters[byte % (sizeof Characters - 1)];
    return name;
}

// Links the anonymous file fd under name; false with errno set when that fails.
bool LinkAnonymous(int fd, const std::string& name)
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    // Without /proc, only a process that may look up any file links a descriptor itself.
    return errno == ENOENT && ::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0;
}

// The bits of the file replaced, less the set-id bits that the new owner or group would change
// the meaning of, as cp drops them.
mode_t KeptMode(const struct stat& replaced, int fd)
{
    struct stat created {};
    const bool known = ::fstat(fd, &created) == 0;
    mode_t mode = replaced.st_mode & 07777;
    if (!known || created.st_uid != replaced.st_uid) mode &= ~S_ISUID;
    if (!known || created.st_gid != replaced.st_gid) mode &= ~S_ISGID;
    return mode;
}

// A temporary named beside the file: made by make(name), which gives success or sets errno, with
// signals blocked until the name is kept for the handler. Empty when make fails but with EEXIST.
template <typename Make>
std::string NamedBeside(const std::string& file, int& pendingSlot, Make make)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = RandomNameBeside(file);
        const TSignalsBlocked blocked;
        if (make(name)) {
            pendingSlot = KeepPending(name);
            return name;
        }
        if (errno != EEXIST) return {};
    }
    return {};
}

}  // namespace

namespace Detail {

TNamedTemporariesOnly::TNamedTemporariesOnly() { namedTemporariesOnly.store(true); }
TNamedTemporariesOnly::~TNamedTemporariesOnly() { namedTemporariesOnly.store(false); }

}  // namespace Detail

// The new file is anonymous (O_TMPFILE) until it is complete, so that no ending of the process
// leaves it behind; where the file system has no such files, it is named beside the target. A
// new target gets the mode any new file gets through the umask the creation applies, which is
// never changed; one replaced keeps its own, set on the descriptor before anything is written.
TFileAside::TFileAside(std::string target) : target_(std::move(target)), replaced_(LinkedFile(target_))
{
    struct stat status {};
    const bool replaces = ::stat(replaced_.c_str(), &status) == 0;
    if (replaces && !S_ISREG(status.st_mode))
        throw EWriteError("Cannot write " + Quoted(target_) + ": it is " + FileKindText(status.st_mode) +
                          ", not a regular file");
    const mode_t creationMode = replaces ? 0600 : 0666;
    if (!namedTemporariesOnly.load())
        fd_ = ::open(FolderOf(replaced_).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, creationMode);
    if (fd_ < 0 && (namedTemporariesOnly.load() || AnonymousFilesUnsupported(errno)))
        temporary_ = NamedBeside(replaced_, pendingSlot_, [&](const std::string& name) {
            fd_ = ::open(name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, creationMode);
            return fd_ >= 0;
        });
    if (fd_ < 0) throw EFCreateError("Cannot create " + Quoted(target_) + ": " + std::strerror(errno));
    if (replaces && ::fchmod(fd_, KeptMode(status, fd_)) != 0) Fail("mode", errno);
}

TFileAside::~TFileAside()
{
    if (fd_ >= 0) ::close(fd_);
    if (!committed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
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
    // A target that does not exist is the anonymous file's first name. None replaces a file by an
    // anonymous one: it is named beside for a moment, then renamed over.
    if (temporary_.empty() && !LinkAnonymous(fd_, replaced_)) {
        if (errno != EEXIST) Fail("link", errno);
        temporary_ =
            NamedBeside(replaced_, pendingSlot_, [&](const std::string& name) { return LinkAnonymous(fd_, name); });
        if (temporary_.empty()) Fail("link", errno);
    }
    if (::close(std::exchange(fd_, -1)) != 0) Fail("close", errno);
    if (!temporary_.empty() && std::rename(temporary_.c_str(), replaced_.c_str()) != 0) Fail("rename", errno);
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
