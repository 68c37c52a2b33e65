#include "Programs.hpp"

#include <fstream>
#include <iterator>

namespace QvTest {

TScratchFolder::~TScratchFolder()
{
    std::error_code ignored;
    // The error code overload keeps a file system error from throwing out of the destructor.
    std::filesystem::remove_all(path_, ignored);
}

std::string TScratchFolder::Write(const std::string& name, const std::string& text) const
{
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before its path is returned.
    std::ofstream(File(name), std::ios::binary) << text;
    return File(name);
}

std::string TScratchFolder::Read(const std::string& name) const
{
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(File(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> TScratchFolder::Entries() const
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_))
        names.push_back(entry.path().filename().string());
    return names;
}

}  // namespace QvTest
