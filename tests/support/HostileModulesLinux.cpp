#include "HostileModules.hpp"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace QvTest {

namespace {

template <class T>
T Read(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    T value;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

template <class T>
void Write(std::vector<std::uint8_t>& bytes, std::size_t at, const T& value)
{
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

}  // namespace

std::vector<std::uint8_t> ElfNamingOneTextOften(const std::string& module, std::size_t nameLength, std::size_t count)
{
    std::ifstream file(module, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const auto header = Read<Elf64_Ehdr>(bytes, 0);
    const auto sectionAt = [&](std::size_t index) { return header.e_shoff + index * sizeof(Elf64_Shdr); };
    for (std::size_t i = 0; i < header.e_shnum; ++i) {
        auto symbols = Read<Elf64_Shdr>(bytes, sectionAt(i));
        if (symbols.sh_type != SHT_DYNSYM) continue;
        Elf64_Sym defined{};
        for (std::size_t at = symbols.sh_offset; at < symbols.sh_offset + symbols.sh_size; at += sizeof defined)
            if (Read<Elf64_Sym>(bytes, at).st_shndx != SHN_UNDEF) defined = Read<Elf64_Sym>(bytes, at);
        defined.st_name = 1;
        auto names = Read<Elf64_Shdr>(bytes, sectionAt(symbols.sh_link));
        names.sh_offset = bytes.size();
        names.sh_size = nameLength + 2;
        bytes.push_back(0);
        bytes.insert(bytes.end(), nameLength, 'A');
        bytes.push_back(0);
        while (bytes.size() % 8 != 0) bytes.push_back(0);
        symbols.sh_offset = bytes.size();
        symbols.sh_size = (count + 1) * sizeof defined;
        bytes.resize(bytes.size() + sizeof defined);
        for (std::size_t k = 0; k < count; ++k) {
            bytes.resize(bytes.size() + sizeof defined);
            Write(bytes, bytes.size() - sizeof defined, defined);
        }
        Write(bytes, sectionAt(symbols.sh_link), names);
        Write(bytes, sectionAt(i), symbols);
        return bytes;
    }
    throw std::runtime_error(module + " has no dynamic symbols");
}

}  // namespace QvTest
