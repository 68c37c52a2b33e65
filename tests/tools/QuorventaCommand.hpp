#pragma once
// Runs the built quorventa command as a user would, with its output and errors caught in files.
#include <filesystem>
#include <string>
#include <vector>

#include <Graphics.hpp>

namespace QvTest {

struct TCommandResult {
    int ExitCode = -1;
    std::string Output;
    std::string Errors;
};

// Runs quorventa with the arguments, standard input from /dev/null, in the current folder.
TCommandResult RunQuorventa(const std::vector<std::string>& arguments);

// A fresh, empty folder for one test, removed with the object.
class TScratchFolder {
public:
    TScratchFolder();
    ~TScratchFolder();
    TScratchFolder(const TScratchFolder&) = delete;
    TScratchFolder& operator=(const TScratchFolder&) = delete;

    std::string Path() const { return path_.string(); }
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    std::vector<std::string> Entries() const;

private:
    std::filesystem::path path_;
};

// Every frame of a GIF as pictures, with its delay in 1/100 s, and whether it loops forever.
struct TGifContents {
    std::vector<int> DelaysCentiseconds;
    bool LoopsForever = false;
    int PaletteSize = 0;
};
TGifContents ReadGif(const std::string& fileName, std::vector<Graphics::TBitmap>& frames);

}  // namespace QvTest
