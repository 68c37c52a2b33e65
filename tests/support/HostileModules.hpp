#pragma once
// Module files whose export names all lead to one long text: small files that, read naively, ask
// for count x nameLength bytes of names. Each is otherwise what a reader accepts.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "TinyPe.hpp"

namespace QvTest {

// A copy of the ELF module whose dynamic symbols are count copies of one it defines, each
// named by the same text of nameLength letters; both tables are moved to the file's end.
std::vector<std::uint8_t> ElfNamingOneTextOften(const std::string& module, std::size_t nameLength, std::size_t count);

// TinyPe's module whose export table lists count names, each at the same text of nameLength
// letters, all in its one section, which grows to hold them.
inline std::vector<std::uint8_t> PeNamingOneTextOften(std::size_t nameLength, std::size_t count)
{
    namespace Pe = TinyPe;
    std::vector<std::uint8_t> module = Pe::Module();
    const auto rvaOf = [](std::size_t fileOffset) {
        return static_cast<std::uint32_t>(Pe::SectionRva + (fileOffset - Pe::SectionStart));
    };
    const std::size_t names = module.size();
    const std::size_t text = names + 4 * count;
    module.resize(text + nameLength + 1, 'A');
    module.back() = 0;
    for (std::size_t i = 0; i < count; ++i) module = Pe::Poked(std::move(module), names + 4 * i, rvaOf(text));
    const auto sectionBytes = static_cast<std::uint32_t>(module.size() - Pe::SectionStart);
    const std::size_t section = Pe::SectionTable(false);
    module = Pe::Poked(std::move(module), section + 8, sectionBytes);
    module = Pe::Poked(std::move(module), section + 16, sectionBytes);
    module = Pe::Poked(std::move(module), Pe::SectionStart + Pe::ExportTable + 24, static_cast<std::uint32_t>(count));
    return Pe::Poked(std::move(module), Pe::SectionStart + Pe::ExportTable + 32, rvaOf(names));
}

}  // namespace QvTest
