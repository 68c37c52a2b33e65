// The resources of quorventa.bpl, built while the module is compiled into its resource section.
#include <quorventa/Packages.hpp>
#include <quorventa/ResourceBuilders.hpp>

#include "MainIcon.hpp"

namespace {

using Packages::ufWeaklyPackaged;
using namespace Resources;

constexpr std::uint16_t LANG_ITALIAN = 0x0410;
constexpr std::uint16_t CP_WINDOWS_1252 = 0x04E4;
constexpr std::uint32_t VOS_WINDOWS32 = 4;
constexpr std::uint32_t VFT_APP = 1;

constexpr Packages::TPackageDefinition PackageInfo()
{
    return {Packages::pfPackageModule | Packages::pfNeverBuild,
            {"VCL35", "INET35"},
            {{0x00, "Sysinit"},
             {ufWeaklyPackaged, "Windows"},
             {ufWeaklyPackaged, "Messages"},
             {ufWeaklyPackaged, "Commctrl"},
             {ufWeaklyPackaged, "Imm"},
             {ufWeaklyPackaged, "Winspool"},
             {0x00, "Quorventa"},
             {0x00, "Ledscroller"}}};
}

constexpr TVersionDefinition VersionInfo()
{
    TVersionDefinition version;
    version.FileVersion = {0, 1, 1, 11};
    version.ProductVersion = {0, 1, 1, 11};
    version.FileFlagsMask = 0x3F;
    version.FileOS = VOS_WINDOWS32;
    version.FileType = VFT_APP;
    version.StringTables = {{"041004E4",
                             {{"CompanyName", "Quorventa"},
                              {"FileDescription", "Quorventa Components Collection"},
                              {"FileVersion", "0.1.1.11"},
                              {"InternalName", ""},
                              {"LegalCopyright", ""},
                              {"LegalTrademarks", ""},
                              {"OriginalFilename", "quorventa"},
                              {"ProductName", "Quorventa Components Collection"},
                              {"ProductVersion", "0.1"}}}};
    version.Translations = {{LANG_ITALIAN, CP_WINDOWS_1252}};
    return version;
}

constexpr std::vector<std::uint8_t> BuildResources()
{
    std::vector<TResourceDefinition> resources = {
        {RT_RCDATA, "PACKAGEINFO", LANG_NEUTRAL, Packages::BuildPackageInfo(PackageInfo())},
        {RT_RCDATA, "DESCRIPTION", LANG_NEUTRAL, Utf16Text("Quorventa Components Collection")},
        {RT_RCDATA, "PACKAGEOPTIONS", LANG_NEUTRAL, UInt32Bytes(0x00000030)},
        {RT_VERSION, 1, LANG_ITALIAN, BuildVersionInfo(VersionInfo())},
    };
    AddIcon(resources, "MAINICON", LANG_ITALIAN, 1, Quorventa::MainIcon());
    return BuildDirectory(resources);
}

}  // namespace

QV_MODULE_RESOURCES(BuildResources)
