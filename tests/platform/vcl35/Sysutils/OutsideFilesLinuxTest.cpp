// Files read from outside: only regular files, at most the size asked for, each refusal one clear
// message naming the file and what it is; and text made safe for a terminal.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <functional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <quorventa/Sysutils.hpp>

#include "Programs.hpp"

namespace {

using testing::HasSubstr;
using testing::ThrowsMessage;

// Reads files of different kinds and sizes through ReadRegularFile and ReadRegularFileHead and
// checks the error or the bytes, then checks how PrintableText escapes. A row of the table makes
// its file in a fresh scratch folder, and the path it returns is put into the expected message
// before the read is tried.
struct TRefusedFile {
    const char* Label;
    // Makes the file in the folder and gives its path.
    std::function<std::string(const QvTest::TScratchFolder&)> Make;
    // Part of the expected message, in which {} stands for the path. The placeholder must be
    // there: without it find gives npos and replace throws.
    std::string Reason;
};

// Binding is what creates the socket's file, and closing the descriptor leaves that file in place,
// so the path can still be tried.
std::string Socket(const QvTest::TScratchFolder& folder)
{
    const std::string path = folder.File("socket");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // copy writes no terminator; the byte left over is zero from the initialisation above.
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    return path;
}

const TRefusedFile Refused[] = {
    {"missing", [](const auto& f) { return f.File("absent.png"); }, "Cannot open picture file '{}': No such file"},
    {"folder", [](const auto& f) { return f.Path(); },
     "Cannot read picture file '{}': it is a folder, not a regular file"},
    {"character device", [](const auto&) { return std::string("/dev/zero"); }, "'{}': it is a character device"},
    {"FIFO",
     [](const auto& f) {
         // A blocking open for reading would wait for a writer, and none comes here, so the
         // refusal has to arrive without waiting.
         mkfifo(f.File("fifo").c_str(), 0600);
         return f.File("fifo");
     },
     "'{}': it is a FIFO (named pipe), not a regular file"},
    {"socket", Socket, "'{}': it is a socket"},
    {"too large", [](const auto& f) { return f.Write("big.png", std::string(101, 'x')); },
     "'{}': it holds 101 bytes, more than the 100 a picture file may hold"},
};

TEST(OutsideFiles, OnlyRegularFilesOfTheSizeAskedForAreRead)
{
    for (const TRefusedFile& refused : Refused) {
        const QvTest::TScratchFolder folder;
        const std::string path = refused.Make(folder);
        std::string reason = refused.Reason;
        reason.replace(reason.find("{}"), 2, path);
        EXPECT_THAT([&] { Sysutils::ReadRegularFile(path, 100, "picture file"); },
                    ThrowsMessage<Sysutils::EFOpenError>(HasSubstr(reason)))
            << refused.Label;
    }
    const QvTest::TScratchFolder folder;
    // The limit is inclusive: 100 bytes pass where the table's 101 are refused.
    EXPECT_EQ(Sysutils::ReadRegularFile(folder.Write("fits.png", std::string(100, 'x')), 100, "picture file"),
              std::string(100, 'x'));
    EXPECT_EQ(Sysutils::ReadRegularFile(folder.Write("empty.png", ""), 100, "picture file"), "");
}

TEST(OutsideFiles, TheHeadOfAFileIsReadWhateverItsSize)
{
    const QvTest::TScratchFolder folder;
    EXPECT_EQ(Sysutils::ReadRegularFileHead(folder.Write("long.txt", "0123456789"), 4, "form file"), "0123");
    // Asking for 40 of 10 bytes gives the 10 and is no error.
    EXPECT_EQ(Sysutils::ReadRegularFileHead(folder.File("long.txt"), 40, "form file"), "0123456789");
    // Four bytes could be had from the device, but the kind of file decides first.
    EXPECT_THROW(Sysutils::ReadRegularFileHead("/dev/zero", 4, "form file"), Sysutils::EFOpenError);
}

TEST(OutsideFiles, ControlCharactersAndBytesThatAreNotUtf8AreEscaped)
{
    const std::pair<std::string, std::string> cases[] = {
        {"plain name.png", "plain name.png"},
        {"two\nlines\r\ttab", "two\\nlines\\r\\ttab"},
        {"\x1b[31mred\x1b[0m", "\\x1B[31mred\\x1B[0m"},
        {std::string("nul\0del\x7f", 8), "nul\\x00del\\x7F"},
        {"Stra\xC3\x9F"
         "e \xE2\x82\xAC",
         "Stra\xC3\x9F"
         "e \xE2\x82\xAC"},
        {"c1 \xC2\x9B"
         "31m",
         "c1 \\u009B31m"},
        {"cut \xE2\x82", "cut \\xE2\\x82"},
        {"lone \xFF", "lone \\xFF"},
    };
    for (const auto& [text, shown] : cases) EXPECT_EQ(Sysutils::PrintableText(text), shown);
}

}  // namespace
