// The loader's checks of a package file, without mapping it: the ELF file, its resource
// section, PACKAGEINFO, the description and the dynamic symbols. Each input is written to a file
// of this process's own, since the loader reads files by path.
#include <cstdint>
#include <string>

#include <quorventa/Packages.hpp>

#include "ScratchFile.hpp"

QV_FUZZ_START_UP

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QvFuzz::TScratchFile scratch("package");
    const std::string& path = scratch.Write(data, size);
    Packages::TPackageFile package;
    const bool refused = QvFuzz::Refuses<Sysutils::EPackageError>([&] { package = Packages::ReadPackageFile(path); });
    QvFuzz::RequireClosed(path);
    if (!refused)
        QvFuzz::Require((package.Info.Flags & Packages::pfModuleKindMask) == Packages::pfPackageModule,
                        "a module that is not a package was accepted");
    return 0;
}
