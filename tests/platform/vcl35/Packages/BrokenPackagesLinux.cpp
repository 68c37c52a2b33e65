#include <elf.h>
#include <sys/stat.h>

#include <cstring>

#include <gtest/gtest.h>

#include "BrokenPackages.hpp"
#include "TinyPe.hpp"

namespace QvTest {

namespace fs = std::filesystem;

namespace {

// A copy whose resource section, by its section header, reaches past the end of the file.
void CutResourceSection(const fs::path& path)
{
    Bytes module = ReadFile(LibDir + "/quorventa.bpl");
    Elf64_Ehdr header;
    std::memcpy(&header, module.data(), sizeof header);
    const auto sectionAt = [&](std::size_t index) {
        return module.data() + header.e_shoff + index * sizeof(Elf64_Shdr);
    };
    Elf64_Shdr names;
    std::memcpy(&names, sectionAt(header.e_shstrndx), sizeof names);
    for (std::size_t i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr section;
        std::memcpy(&section, sectionAt(i), sizeof section);
        if (std::string(module.data() + names.sh_offset + section.sh_name) != ".qvrsrc") continue;
        section.sh_size = module.size();
        std::memcpy(sectionAt(i), &section, sizeof section);
    }
    WriteFile(path, module);
}

// A copy of quorventa.bpl with its last bytes cut off, as an interrupted copy leaves it.
void CutShort(const fs::path& path, std::size_t bytes)
{
    Bytes module = ReadFile(LibDir + "/quorventa.bpl");
    module.resize(module.size() - bytes);
    WriteFile(path, module);
}

// A PE module, which is read here but never mapped.
void TinyPeModule(const fs::path& path)
{
    const std::vector<std::uint8_t> module = TinyPe::Module();
    WriteFile(path, Bytes(module.begin(), module.end()));
}

// The resource directory's signature and format version; the entry count follows, then the entries
// (type, name, language, data offset, data size).
const std::string Directory("QVRS\x01\x00\x00\x00", 8);

}  // namespace

std::vector<TBrokenPackage> TargetBrokenPackages()
{
    return {
        {"plain.bpl",
         [](const fs::path& p) { fs::copy_file(fs::read_symlink("/proc/self/exe"), p); },
         {"Not a package module", "has no resource section"}},
        {"cut.bpl",
         CutResourceSection,
         {"Unreadable package resources", "is truncated: section .qvrsrc reaches beyond the end of the file"}},
        {"truncated.bpl",
         [](const fs::path& p) { CopyOfQuorventa(p, Directory, 12 + 16, "\xFF\xFF\xFF\x7F"); },
         {"Unreadable package resources", "resource data of 2147483647 bytes reaches beyond the end"}},
        {"noinfo.bpl",
         [](const fs::path& p) { CopyOfQuorventa(p, std::string("\x0B\x00PACKAGEINFO", 13), 2, "PACKAGEINFX"); },
         {"Not a package module", "has no PACKAGEINFO resource"}},
        {"short.bpl",
         [](const fs::path& p) { CutShort(p, 1); },
         {"Damaged package module", "is damaged or cut short: its headers promise"}},
        {"half.bpl",
         [](const fs::path& p) { CutShort(p, fs::file_size(LibDir + "/quorventa.bpl") / 2); },
         {"Damaged package module", "is damaged or cut short"}},
        {"tiny-pe.bpl", TinyPeModule, {"is built for another system: it can be read here, not loaded"}},
        {"folder.bpl", [](const fs::path& p) { fs::create_directory(p); }, {"is a folder, not a regular file"}},
        {"fifo.bpl",
         [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
         {"is a FIFO (named pipe), not a regular file"}},
    };
}

}  // namespace QvTest
