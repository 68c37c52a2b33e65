#pragma once
// Scratch folders and runs of the built programs, as a user would start them.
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
};

// Runs the program with the arguments in the folder (the current one when empty), standard input
// read from the file (empty when none is given), its output and errors caught.
TProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& workingFolder = "", const std::string& input = "");

// The process's environment, as the platform reads it.
void SetEnvironment(const std::string& name, const std::string& value);
void UnsetEnvironment(const std::string& name);
// What separates the folders of a list such as QV_PACKAGE_PATH.
extern const char kPathListSeparator;

}  // namespace QvTest
