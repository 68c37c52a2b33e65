// The loader's checks of a package file, without mapping it: the ELF file, its resource
// section, PACKAGEINFO, the description and the dynamic symbols. Each input is written to a file
// of this process's own, since the loader reads files by path.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <quorventa/Packages.hpp>

#include "FuzzHarness.hpp"

QV_FUZZ_START_UP

namespace {

class TScratchFile {
public:
    TScratchFile()
        : path_(std::filesystem::canonical(std::filesystem::temp_directory_path()) /
                ("qv-fuzz-package-" + std::to_string(getpid()) + ".bpl"))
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
        if (!file) QvFuzz::Finding("cannot write " + path_.string());
        return path_.native();
    }

private:
    std::filesystem::path path_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static TScratchFile scratch;
    const std::string& path = scratch.Write(data, size);
    Packages::TPackageFile package;
    const bool refused = QvFuzz::Refuses<Sysutils::EPackageError>([&] { package = Packages::ReadPackageFile(path); });
    QvFuzz::RequireClosed(path);
    if (!refused)
        QvFuzz::Require((package.Info.Flags & Packages::pfModuleKindMask) == Packages::pfPackageModule,
                        "a module that is not a package was accepted");
    return 0;
}
