#include <quorventa/Elffile.hpp>

#include <fcntl.h>
#include <gelf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace Elffile {

namespace {

void EnsureLibraryVersion()
{
    static std::once_flag once;
    std::call_once(once, [] { elf_version(EV_CURRENT); });
}

std::string LastErrorText()
{
    const char* text = elf_errmsg(-1);
    return text ? text : "unknown fault";
}

}  // namespace

struct TElfFile::TState {
    int Fd = -1;
    Elf* Handle = nullptr;
    std::uint64_t FileSize = 0;
    GElf_Ehdr Header{};

    TState() = default;
    TState(const TState&) = delete;
    TState& operator=(const TState&) = delete;
    ~TState()
    {
        if (Handle) elf_end(Handle);
        if (Fd >= 0) close(Fd);
    }
};

TElfFile::TElfFile(const std::string& path) : path_(path), state_(std::make_unique<TState>())
{
    EnsureLibraryVersion();
    state_->Fd = Sysutils::OpenRegularFile(path, MaxModuleFileBytes, "module file");
    struct stat status {};
    fstat(state_->Fd, &status);
    state_->FileSize = static_cast<std::uint64_t>(status.st_size);
    state_->Handle = elf_begin(state_->Fd, ELF_C_READ, nullptr);
    if (!state_->Handle || elf_kind(state_->Handle) != ELF_K_ELF) Fail("is not an ELF file");
    if (!gelf_getehdr(state_->Handle, &state_->Header)) Fail("has an unreadable ELF header: " + LastErrorText());
    CheckWhole();
}

// A file cut short loses its section headers first, as they come last; then its segments.
void TElfFile::CheckWhole() const
{
    const GElf_Ehdr& header = state_->Header;
    std::uint64_t promised = std::uint64_t{header.e_phoff} + std::uint64_t{header.e_phnum} * header.e_phentsize;
    if (header.e_shoff != 0)
        promised =
            std::max(promised, std::uint64_t{header.e_shoff} +
                                   std::uint64_t{std::max<std::uint16_t>(header.e_shnum, 1)} * header.e_shentsize);
    if (promised <= state_->FileSize) {
        for (int i = 0; i < header.e_phnum; ++i) {
            GElf_Phdr segment{};
            if (!gelf_getphdr(state_->Handle, i, &segment)) break;
            promised = std::max(promised, std::uint64_t{segment.p_offset} + segment.p_filesz);
        }
    }
    if (promised > state_->FileSize)
        throw Sysutils::EDamagedFile(Sysutils::Quoted(path_) + " is damaged or cut short: its headers promise " +
                                     std::to_string(promised) + " bytes, the file holds " +
                                     std::to_string(state_->FileSize));
}

TElfFile::~TElfFile() = default;

void TElfFile::Fail(const std::string& what) const { throw Sysutils::EReadError(Sysutils::Quoted(path_) + " " + what); }

std::optional<std::vector<std::uint8_t>> TElfFile::ReadSection(const std::string& name) const
{
    std::size_t namesIndex = 0;
    if (elf_getshdrstrndx(state_->Handle, &namesIndex) != 0) Fail("has no readable section names: " + LastErrorText());
    for (Elf_Scn* section = elf_nextscn(state_->Handle, nullptr); section;
         section = elf_nextscn(state_->Handle, section)) {
        GElf_Shdr header{};
        if (!gelf_getshdr(section, &header)) Fail("has an unreadable section header: " + LastErrorText());
        const char* sectionName = elf_strptr(state_->Handle, namesIndex, header.sh_name);
        if (!sectionName || name != sectionName) continue;
        if (header.sh_type == SHT_NOBITS || header.sh_offset > state_->FileSize ||
            header.sh_size > state_->FileSize - header.sh_offset)
            Fail("is truncated: section " + name + " reaches beyond the end of the file");
        const Elf_Data* data = elf_rawdata(section, nullptr);
        if (!data && header.sh_size != 0) Fail("has an unreadable section " + name + ": " + LastErrorText());
        const auto* bytes = data ? static_cast<const std::uint8_t*>(data->d_buf) : nullptr;
        return std::vector<std::uint8_t>(bytes, bytes + (data ? data->d_size : 0));
    }
    return std::nullopt;
}

std::uint64_t TElfFile::EntryAddress() const { return state_->Header.e_entry; }

std::vector<TDynamicSymbol> TElfFile::DynamicSymbols() const
{
    std::vector<TDynamicSymbol> symbols;
    TNameBytes nameBytes(path_, state_->FileSize);
    for (Elf_Scn* section = elf_nextscn(state_->Handle, nullptr); section;
         section = elf_nextscn(state_->Handle, section)) {
        GElf_Shdr header{};
        if (!gelf_getshdr(section, &header)) Fail("has an unreadable section header: " + LastErrorText());
        if (header.sh_type != SHT_DYNSYM) continue;
        Elf_Data* data = elf_getdata(section, nullptr);
        if (!data || header.sh_entsize == 0) Fail("has an unreadable dynamic symbol table: " + LastErrorText());
        const std::size_t count = header.sh_size / header.sh_entsize;
        for (std::size_t i = 1; i < count; ++i) {
            GElf_Sym symbol{};
            if (!gelf_getsym(data, static_cast<int>(i), &symbol)) Fail("has an unreadable dynamic symbol");
            const char* name = elf_strptr(state_->Handle, header.sh_link, symbol.st_name);
            if (!name) Fail("has a dynamic symbol name outside its string table");
            if (!*name) continue;
            nameBytes.Count(std::strlen(name));
            symbols.push_back({name, symbol.st_shndx != SHN_UNDEF});
        }
    }
    return symbols;
}

}  // namespace Elffile
