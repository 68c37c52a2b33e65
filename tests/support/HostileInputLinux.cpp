/*
 * Builds a folder of hostile files and runs a program on them, one fresh folder for each case.
 * ExpectEachRefusedCleanly expands the case's texts, lists the folder, runs the program under
 * limits, then checks its status, error line, output, peak memory and that the listing is
 * unchanged.
 */
#include "HostileInput.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

namespace QvTest {

namespace {

// Far beyond what any of these inputs needs, far below what reading without end takes. A
// sanitized program's shadow memory counts in its peak too.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr std::uint64_t PeakMemoryLimit = std::uint64_t{2} << 30;
#else
constexpr std::uint64_t PeakMemoryLimit = std::uint64_t{512} << 20;
#endif
constexpr TProgramLimits Limits{.Seconds = 60, .AddressSpaceBytes = std::uint64_t{3} << 30};

std::string Expanded(std::string text, const std::string& folder)
{
    // Each search starts from the front again, so the folder's own path must not contain "DIR".
    for (std::size_t at; (at = text.find("DIR")) != std::string::npos;) text.replace(at, 3, folder);
    return text;
}

std::string LittleEndian(std::uint32_t value, int bytes)
{
    std::string text;
    // Lowest byte first: 70000 is 0x11170, so four bytes come out as 70 11 01 00 in hexadecimal.
    for (int i = 0; i < bytes; ++i) text += static_cast<char>(value >> (8 * i));
    return text;
}

}  // namespace

THostileFolder::THostileFolder()
{
    // Opening a FIFO for reading normally blocks until a writer comes, and none does here, so a
    // program that just opens it runs into the time limit.
    mkfifo(File("fifo").c_str(), 0600);
    mkfifo(File("fifo.gif").c_str(), 0600);
    std::filesystem::create_directory(File("folder.png"));
    std::filesystem::create_directory(File("out"));
    Write("words.png", "just words\n");
    // The length is passed because the text holds zero bytes, at the first of which a plain C
    // string would end.
    Write("lying.png",
          std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x3e\x80\0\0\x3e\x80\x08\x06\0\0\0\x41\x7e\xdf\xde"
                      "\0\0\0\x08IDAT\x78\x9c\x03\0\0\0\0\x01\x48\x06\x89\xd2"
                      "\0\0\0\0IEND\xae\x42\x60\x82",
                      65));
    // The pieces add up to 54 bytes, the same number as the first field after the zeros, and
    // nothing follows them.
    Write("huge.bmp", "BM" + std::string(8, '\0') + LittleEndian(54, 4) + LittleEndian(40, 4) + LittleEndian(70000, 4) +
                          LittleEndian(70000, 4) + LittleEndian(1, 2) + LittleEndian(24, 2) + std::string(24, '\0'));
}

std::vector<std::string> THostileFolder::Contents() const
{
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Path())) {
        std::error_code ignored;
        // Only regular files are asked for a size; folders and FIFOs are listed with 0.
        const auto size = entry.is_regular_file() ? entry.file_size(ignored) : 0;
        entries.push_back(entry.path().string() + " " + std::to_string(size));
    }
    // Directory iteration has no fixed order, so two listings compare equal only when sorted.
    std::sort(entries.begin(), entries.end());
    return entries;
}

void ExpectEachRefusedCleanly(const std::string& program, const std::vector<THostileCase>& cases)
{
    for (const THostileCase& hostile : cases) {
        SCOPED_TRACE(hostile.Label);
        const THostileFolder folder;
        const std::string input = hostile.Script.empty()
                                      ? Expanded(hostile.Input, folder.Path())
                                      : folder.Write("script.txt", Expanded(hostile.Script, folder.Path()));
        // Taken after script.txt is written, so the script does not count as a change made by the
        // program.
        const std::vector<std::string> before = folder.Contents();
        std::vector<std::string> arguments;
        for (const std::string& argument : hostile.Arguments) arguments.push_back(Expanded(argument, folder.Path()));
        const TProgramRun run = RunProgram(program, arguments, folder.File("out"), input, Limits);
        EXPECT_EQ(run.ExitCode, hostile.Status) << run.Errors;
        EXPECT_EQ(std::count(run.Errors.begin(), run.Errors.end(), '\n'), 1) << run.Errors;
        EXPECT_EQ(run.Errors.back(), '\n') << run.Errors;
        // Leaves out the final newline. Taking the characters as unsigned keeps bytes from 0x80
        // up, as in UTF-8 names, from turning negative and passing for control characters.
        EXPECT_TRUE(std::none_of(run.Errors.begin(), run.Errors.end() - 1,
                                 [](unsigned char c) { return c < 0x20 || c == 0x7F; }))
            << "control characters reach the terminal: " << run.Errors;
        for (const std::string& part : hostile.Named)
            EXPECT_NE(run.Errors.find(Expanded(part, folder.Path())), std::string::npos)
                << "'" << run.Errors << "' does not name '" << Expanded(part, folder.Path()) << "'";
        EXPECT_EQ(run.Output, hostile.Output);
        EXPECT_EQ(folder.Contents(), before);
        EXPECT_LT(run.PeakMemoryBytes, PeakMemoryLimit);
    }
}

}  // namespace QvTest
