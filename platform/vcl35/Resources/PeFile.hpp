#pragma once
// Reading PE modules (PE32 and PE32+) without loading them, on every target: their resource
// directory and the names their export table holds. Part of the Resources unit, so that a module
// built for the desktop system can be inspected where the system is not at hand. The Win32 build
// reads its modules' resources and exports through it as well, before the system's loader sees
// them, so that both targets refuse and accept the same files.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <quorventa/Resources.hpp>

namespace Resources {

// Whether the file starts as a PE module does, with a DOS header's "MZ". Raises EFOpenError as
// Sysutils::ReadRegularFileHead does.
PACKAGE bool IsPeModuleFile(const std::string& path);
// What ModuleResourcesPlace names for a PE module.
constexpr const char* PeResourcesPlace = "resource section .rsrc";

class PACKAGE TPeFile {
public:
    // Raises EFOpenError naming the file when it cannot be opened, is no regular file or holds
    // more than Elffile::MaxModuleFileBytes; otherwise as the constructor from bytes.
    explicit TPeFile(const std::string& path);
    // The bytes of the module file at path, which messages name. EReadError naming the file and
    // the fault when the headers are not a PE module's; EDamagedFile when they promise more bytes
    // than there are.
    TPeFile(std::vector<std::uint8_t> bytes, std::string path);
    ~TPeFile();
    TPeFile(const TPeFile&) = delete;
    TPeFile& operator=(const TPeFile&) = delete;

    const std::string& Path() const { return path_; }
    // In the directory's order, which for a well-formed module is the system's (named types and
    // names first, then ids, each ascending); empty when the module has none. A malformed
    // directory raises EReadError naming the file, the fault and its offset in the directory.
    std::optional<TResourceDirectory> Resources() const;
    // The export table's names, as stored; a table that does not lie in the file's sections
    // raises EReadError naming the file and the fault.
    std::vector<std::string> Exports() const;

private:
    struct TState;
    std::string path_;
    std::unique_ptr<TState> state_;
};

}  // namespace Resources
