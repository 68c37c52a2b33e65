#pragma once
// Exception classes of the layer, the names its messages share, and the files it reads from and
// writes to outside. Messages are plain UTF-8 so that this unit depends on nothing else.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include <quorventa/Platform.hpp>

namespace Sysutils {

class PACKAGE Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message);
    ~Exception() override;
    std::string Message() const { return what(); }
};

#define QV_EXCEPTION_CLASS(Name, Base) \
    class PACKAGE Name : public Base { \
    public:                            \
        using Base::Base;              \
        ~Name() override;              \
    }

QV_EXCEPTION_CLASS(EConvertError, Exception);
QV_EXCEPTION_CLASS(ERangeError, Exception);
QV_EXCEPTION_CLASS(EOutOfResources, Exception);
// Refused by a limit the program set itself (Graphics::TPixelBudget), not for want of memory.
QV_EXCEPTION_CLASS(EPixelBudgetExceeded, EOutOfResources);
QV_EXCEPTION_CLASS(EInvalidGraphic, Exception);
QV_EXCEPTION_CLASS(EInvalidOperation, Exception);
QV_EXCEPTION_CLASS(EComponentError, Exception);
QV_EXCEPTION_CLASS(EClassNotFound, Exception);
QV_EXCEPTION_CLASS(EPropertyError, Exception);
QV_EXCEPTION_CLASS(EPropertyConvertError, Exception);
QV_EXCEPTION_CLASS(EStreamError, Exception);
QV_EXCEPTION_CLASS(EReadError, EStreamError);
QV_EXCEPTION_CLASS(EWriteError, EStreamError);
QV_EXCEPTION_CLASS(EFOpenError, EStreamError);
// A file that cannot be made where its name says: the folder is missing or unwritable, the disk full.
// A failure to write, as the output it was to hold cannot be saved.
QV_EXCEPTION_CLASS(EFCreateError, EWriteError);
// A file whose own headers promise more bytes than it holds: damaged, or cut short.
QV_EXCEPTION_CLASS(EDamagedFile, EReadError);
QV_EXCEPTION_CLASS(EFontError, Exception);
QV_EXCEPTION_CLASS(EThread, Exception);
QV_EXCEPTION_CLASS(EPackageError, Exception);
QV_EXCEPTION_CLASS(EDisplayError, Exception);

// A name or value as every message writes it: between single quotes, unchanged.
QV_CONSTEXPR_CONTAINERS std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// ASCII only: names of identifiers, resources and packages never fold other characters.
constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

QV_CONSTEXPR_CONTAINERS std::string LowerCase(std::string_view text)
{
    std::string folded(text);
    for (char& c : folded) c = AsciiLower(c);
    return folded;
}

QV_CONSTEXPR_CONTAINERS std::string UpperCase(std::string_view text)
{
    std::string folded(text);
    for (char& c : folded) c = AsciiUpper(c);
    return folded;
}

constexpr bool SameText(std::string_view left, std::string_view right)
{
    if (left.size() != right.size()) return false;
    for (std::size_t i = 0; i < left.size(); ++i)
        if (AsciiLower(left[i]) != AsciiLower(right[i])) return false;
    return true;
}

// File extensions and the like: whether text ends with suffix, regardless of ASCII case.
constexpr bool EndsWithText(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && SameText(text.substr(text.size() - suffix.size()), suffix);
}

// Identifiers are ASCII: a letter or '_', then letters, digits and '_'.
constexpr bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
constexpr bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }

constexpr bool IsValidIdent(std::string_view name)
{
    if (name.empty() || !IsIdentStart(name.front())) return false;
    for (const char c : name.substr(1))
        if (!IsIdentChar(c)) return false;
    return true;
}

// ---- Files read from outside

// Opens a file to read, or raises EFOpenError naming it as `what` ("picture file") and the reason:
// missing or not readable, not a regular file (a folder, a device, a FIFO or a socket, which is
// said; opening never waits on a FIFO's writer), or larger than maxBytes (its size and the limit
// are said). The descriptor is the caller's to close.
PACKAGE int OpenRegularFile(const std::string& fileName, std::uint64_t maxBytes, const std::string& what);
// The whole of such a file; one that grows past maxBytes while it is read is refused as well.
PACKAGE std::string ReadRegularFile(const std::string& fileName, std::uint64_t maxBytes, const std::string& what);
// At most maxBytes of such a file, whatever its size: for a reader that refuses longer input
// itself, naming where it stops.
PACKAGE std::string ReadRegularFileHead(const std::string& fileName, std::uint64_t maxBytes, const std::string& what);
// "a folder", "a character device", ... for a file's st_mode.
PACKAGE std::string FileKindText(unsigned mode);

// Text for a terminal: control characters (C0, DEL, C1) and bytes that are not UTF-8 become
// escapes such as \n, \t and \x1B, so that a name echoed in a message cannot move the cursor or
// start an escape sequence.
PACKAGE std::string PrintableText(std::string_view text);

// ---- Files written aside

// A file written beside its target and put in its place only once it is complete, so that readers
// see the old file or the new one and a failure leaves the target as it was (or absent). On Linux
// the new file has no name until then (where the file system allows), so that no ending of the
// process leaves it behind; on Win32 the system deletes it as the process ends. A target that is a
// symbolic link has the file it leads to replaced, the link stays; a target that exists keeps its
// permission bits (less set-id bits its new owner would change the meaning of, as cp drops them),
// a new one gets those of any new file. The process's umask is never changed.
class PACKAGE TFileAside {
public:
    // Creates the temporary file in the folder of the file the target leads to. Every failure is an
    // EWriteError naming the target: EFCreateError when the file cannot be made there, EWriteError
    // itself when the target exists but is no regular file (a folder, a device, ...).
    explicit TFileAside(std::string target);
    // Removes the temporary file unless Commit moved it into place.
    ~TFileAside();
    TFileAside(const TFileAside&) = delete;
    TFileAside& operator=(const TFileAside&) = delete;

    // The open descriptor of the temporary file, for writers that stream; it stays owned here.
    int Descriptor() const { return fd_; }
    // Writes all of bytes; EWriteError names the target.
    void Write(std::string_view bytes);
    // Flushes, closes and puts the finished file in the target's place; EWriteError names the target.
    void Commit();

    // Removes every temporary file of this process not yet committed. Async-signal-safe, for a
    // program's handler of the signals that end it; the objects' own cleanup is then skipped.
    static void RemovePendingTemporaries();

private:
    [[noreturn]] void Fail(const char* what, int error) const;

    std::string target_;
    // The file that is replaced: the target, or the file its links lead to.
    std::string replaced_;
    std::string temporary_;
    int fd_ = -1;
    // Where the temporary's name is kept for RemovePendingTemporaries; -1 when there was no room.
    int pendingSlot_ = -1;
    bool committed_ = false;
};

// The whole of a file's new content, saved through a TFileAside.
PACKAGE void SaveFileAside(const std::string& fileName, std::string_view bytes);

void PACKAGE Initialize();
void PACKAGE Finalize();

}  // namespace Sysutils
