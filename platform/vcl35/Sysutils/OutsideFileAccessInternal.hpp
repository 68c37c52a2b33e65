// Internal to vcl35.bpl; not installed.
#pragma once
// What the readers of outside files need of the system, one source per target
// (OutsideFilesPosix.cpp, OutsideFilesWin32.cpp); the limits and the messages are portable.
#include <cstddef>
#include <cstdint>
#include <string>

namespace Sysutils::Detail {

// A descriptor open for reading, closed unless handed on.
class TReadDescriptor {
public:
    explicit TReadDescriptor(int fd) : fd_(fd) {}
    ~TReadDescriptor();
    TReadDescriptor(const TReadDescriptor&) = delete;
    TReadDescriptor& operator=(const TReadDescriptor&) = delete;

    int Fd() const { return fd_; }
    int Release();

private:
    int fd_;
};

[[noreturn]] void RefuseToRead(const std::string& what, const std::string& fileName, const std::string& why);

// Opens a regular file without waiting on it, giving its size; anything else is refused, named as
// what it is.
int OpenRegular(const std::string& fileName, const std::string& what, std::uint64_t& size);
void CloseDescriptor(int fd);
// Up to count bytes at the file's position, 0 at its end; a failed read is refused.
std::size_t ReadSome(int fd, char* into, std::size_t count, const std::string& fileName, const std::string& what);

}  // namespace Sysutils::Detail
