#include "QuorventaCommand.hpp"

#include <fcntl.h>
#include <gif_lib.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace QvTest {

namespace {

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

bool IsLoopExtension(const SavedImage& image)
{
    for (int i = 0; i + 1 < image.ExtensionBlockCount; ++i) {
        const ExtensionBlock& block = image.ExtensionBlocks[i];
        const ExtensionBlock& data = image.ExtensionBlocks[i + 1];
        if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
            std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0 && data.ByteCount == 3 && data.Bytes[0] == 1 &&
            data.Bytes[1] == 0 && data.Bytes[2] == 0)
            return true;
    }
    return false;
}

void DecodeFrame(const GifFileType& gif, const SavedImage& image, Graphics::TBitmap& frame)
{
    const ColorMapObject* const colors = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif.SColorMap;
    frame.SetSize(image.ImageDesc.Width, image.ImageDesc.Height);
    for (int y = 0; y < frame.GetHeight(); ++y)
        for (int x = 0; x < frame.GetWidth(); ++x) {
            const GifColorType c = colors->Colors[image.RasterBits[y * frame.GetWidth() + x]];
            frame.ScanLine(y)[x] = c.Red | c.Green << 8 | c.Blue << 16;
        }
}

}  // namespace

TCommandResult RunQuorventa(const std::vector<std::string>& arguments)
{
    TScratchFolder capture;
    const std::string output = capture.File("stdout");
    const std::string errors = capture.File("stderr");
    std::vector<std::string> words{QV_QUORVENTA_COMMAND};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error(std::string("cannot run quorventa: ") + std::strerror(spawned));
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    TCommandResult result;
    result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.Output = ReadFile(output);
    result.Errors = ReadFile(errors);
    return result;
}

TScratchFolder::TScratchFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "qv-tools-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch folder");
    path_ = pattern;
}

TScratchFolder::~TScratchFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> TScratchFolder::Entries() const
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) names.push_back(entry.path().filename());
    return names;
}

TGifContents ReadGif(const std::string& fileName, std::vector<Graphics::TBitmap>& frames)
{
    int error = 0;
    const std::unique_ptr<GifFileType, void (*)(GifFileType*)> gif(DGifOpenFileName(fileName.c_str(), &error),
                                                                   [](GifFileType* g) { DGifCloseFile(g, nullptr); });
    if (!gif || DGifSlurp(gif.get()) != GIF_OK) throw std::runtime_error("cannot read GIF " + fileName);
    TGifContents contents;
    contents.PaletteSize = gif->SColorMap ? gif->SColorMap->ColorCount : 0;
    contents.LoopsForever = gif->ImageCount > 0 && IsLoopExtension(gif->SavedImages[0]);
    frames = std::vector<Graphics::TBitmap>(static_cast<std::size_t>(gif->ImageCount));
    for (int i = 0; i < gif->ImageCount; ++i) {
        GraphicsControlBlock control{};
        DGifSavedExtensionToGCB(gif.get(), i, &control);
        contents.DelaysCentiseconds.push_back(control.DelayTime);
        DecodeFrame(*gif, gif->SavedImages[i], frames[static_cast<std::size_t>(i)]);
    }
    return contents;
}

}  // namespace QvTest
