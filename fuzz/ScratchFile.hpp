#pragma once
// A file of this process's own that holds each input in turn, for readers that take a path.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzHarness.hpp"

namespace QvFuzz {

class TScratchFile {
public:
    explicit TScratchFile(const std::string& name)
        : path_(std::filesystem::canonical(std::filesystem::temp_directory_path()) /
                ("qv-fuzz-" + name + "-" + std::to_string(getpid()) + ".bpl"))
    {
    }
    ~TScratchFile() { std::filesystem::remove(path_); }
    TScratchFile(const TScratchFile&) = delete;
    TScratchFile& operator=(const TScratchFile&) = delete;

    const std::string& Write(const std::uint8_t* data, std::size_t size)
    {
        std::ofstream file(path_, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        file.close();
        if (!file) Finding("cannot write " + path_.string());
        return path_.native();
    }

private:
    std::filesystem::path path_;
};

}  // namespace QvFuzz
