#pragma once
// Reading module files (ELF shared objects) without loading them: a section's bytes, the entry
// address from the file header and the dynamic symbol table. On Linux the loader and the resource
// reader look at modules through this unit. The ELF reader (TElfFile, through libelf) is built for
// Linux only; on Win32 the unit holds Demangle and its entry pair.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <quorventa/Sysutils.hpp>

namespace Elffile {

struct PACKAGE TDynamicSymbol {
    std::string Name;  // as stored, mangled
    // False for a symbol the module imports from another one.
    bool Defined = false;
};

// The largest module file that is read.
constexpr std::uint64_t MaxModuleFileBytes = std::uint64_t{1} << 30;

// What a module file's names may take when they are read out of it: a linker stores each name
// once, with its NUL, so all of them together never outgrow the file. A file whose names would,
// such as one whose name entries all lead to one long text, is damaged; counting each name before
// it is copied keeps a small file from asking for unbounded memory.
class PACKAGE TNameBytes {
public:
    TNameBytes(std::string path, std::uint64_t fileBytes);
    // Raises EDamagedFile naming the file and both sizes once the names counted pass the file's.
    void Count(std::size_t nameLength);

private:
    std::string path_;
    std::uint64_t fileBytes_;
    std::uint64_t taken_ = 0;
};

class PACKAGE TElfFile {
public:
    // Raises EFOpenError naming the file when it cannot be opened, is no regular file or holds
    // more than MaxModuleFileBytes (Sysutils::OpenRegularFile); EDamagedFile when its headers
    // promise more bytes than it holds; EReadError naming the file and the fault when it is not a
    // readable ELF file.
    explicit TElfFile(const std::string& path);
    ~TElfFile();
    TElfFile(const TElfFile&) = delete;
    TElfFile& operator=(const TElfFile&) = delete;

    const std::string& Path() const { return path_; }
    // The bytes of the named section; empty when the file has no such section. A section that
    // reaches beyond the end of the file raises EReadError.
    std::optional<std::vector<std::uint8_t>> ReadSection(const std::string& name) const;
    // The header's entry address, relative to the load address; 0 when the module has none.
    std::uint64_t EntryAddress() const;
    std::vector<TDynamicSymbol> DynamicSymbols() const;

private:
    struct TState;
    void CheckWhole() const;
    [[noreturn]] void Fail(const std::string& what) const;

    std::string path_;
    std::unique_ptr<TState> state_;
};

// The symbol's source-level name ("Ledscroller::Register()"); a name that is not mangled is
// returned as it is.
PACKAGE std::string Demangle(const std::string& symbol);

void PACKAGE Initialize();
void PACKAGE Finalize();

}  // namespace Elffile
