#include <elf.h>

#include <cstring>

#include "BrokenPackages.hpp"
#include "ModuleFormat.hpp"

namespace QvTest {

namespace fs = std::filesystem;

namespace {

// A copy whose resource section, by its section header, reaches past the end of the file.
void CutResourceSection(const fs::path& path)
{
    Bytes module = ReadFile(kLibDir + "/quorventa.bpl");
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

// The resource directory's signature and format version; the entry count follows, then the entries
// (type, name, language, data offset, data size).
const std::string kDirectory("QVRS\x01\x00\x00\x00", 8);

}  // namespace

std::vector<TBrokenPackage> TargetBrokenPackages()
{
    return {
        {"text.bpl", [](const fs::path& p) { WriteFile(p, {'h', 'e', 'l', 'l', 'o'}); },
         {"Not a package module", kNotAModule}},
        {"plain.bpl", [](const fs::path& p) { fs::copy_file(fs::read_symlink("/proc/self/exe"), p); },
         {"Not a package module", "has no resource section"}},
        {"cut.bpl", CutResourceSection,
         {"Unreadable package resources", "is truncated: section .qvrsrc reaches beyond the end of the file"}},
        {"truncated.bpl", [](const fs::path& p) { CopyOfQuorventa(p, kDirectory, 12 + 16, "\xFF\xFF\xFF\x7F"); },
         {"Unreadable package resources", "resource data of 2147483647 bytes reaches beyond the end"}},
        {"noinfo.bpl",
         [](const fs::path& p) { CopyOfQuorventa(p, std::string("\x0B\x00PACKAGEINFO", 13), 2, "PACKAGEINFX"); },
         {"Not a package module", "has no PACKAGEINFO resource"}},
    };
}

}  // namespace QvTest
