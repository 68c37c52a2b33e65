#pragma once
// Scratch folders and runs of the built programs, as a user would start them.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace QvTest {

// A fresh, empty folder for one test, removed with everything in it.
class TScratchFolder {
public:
    TScratchFolder();
    ~TScratchFolder();
    TScratchFolder(const TScratchFolder&) = delete;
    TScratchFolder& operator=(const TScratchFolder&) = delete;

    std::string Path() const { return path_.string(); }
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    // Writes the text to a file of the folder and gives its path.
    std::string Write(const std::string& name, const std::string& text) const;
    std::string Read(const std::string& name) const;
    std::vector<std::string> Entries() const;

private:
    std::filesystem::path path_;
};

struct TProgramRun {
    int ExitCode = -1;  // 128 + the signal for a program a signal ended
    std::string Output;
    std::string Errors;
    // The most memory the program held at once.
    std::uint64_t PeakMemoryBytes = 0;
};

// Bounds for a program fed hostile input: one that runs too long is killed (and its run shows
// SIGKILL), one that takes too much address space fails to allocate. Sanitized builds reserve vast
// address space for their own bookkeeping, so there only the peak memory tells.
struct TProgramLimits {
    int Seconds = 0;
    std::uint64_t AddressSpaceBytes = 0;
};

// Runs the program with the arguments in the folder (the current one when empty), standard input
// read from the file (empty when none is given), its output and errors caught.
TProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& workingFolder = "", const std::string& input = "",
                       const TProgramLimits& limits = {});

// The process's environment, as the platform reads it.
void SetEnvironment(const std::string& name, const std::string& value);
void UnsetEnvironment(const std::string& name);
// What separates the folders of a list such as QV_PACKAGE_PATH.
extern const char PathListSeparator;

// A program started in the background, for tests that end it while it runs; stdout and stderr go
// to files of its own. The destructor kills and reaps one still running.
class TRunningProgram {
public:
    TRunningProgram(const std::string& program, const std::vector<std::string>& arguments);
    ~TRunningProgram();
    TRunningProgram(const TRunningProgram&) = delete;
    TRunningProgram& operator=(const TRunningProgram&) = delete;

    // A POSIX signal: Linux only.
    void Signal(int signal) const;
    // Ends it at once, as a kill does, with no chance to clean up.
    void Kill() const;
    // Whether it holds a file of the folder open (named or not): Linux only.
    bool HoldsAFileIn(const TScratchFolder& folder) const;
    // Waits for the end; the run as RunProgram gives it.
    TProgramRun Wait();

private:
    TScratchFolder capture_;
    // A process id on Linux, a process handle on Win32; -1 once reaped.
    std::intptr_t process_ = -1;
};

}  // namespace QvTest
