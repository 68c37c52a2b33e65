// The resources of quorventa.bpl, built while the module is compiled into its resource section.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include <quorventa/Packages.hpp>
#include <quorventa/ResourceBuilders.hpp>

#include "MainIconInternal.hpp"

namespace {

using Packages::ufWeaklyPackaged;
using namespace Resources;

// A Windows language identifier holds the primary language in its low ten bits and the sublanguage
// above them: 0x0410 is primary 0x10 with sublanguage 1.
constexpr std::uint16_t LANG_ITALIAN = 0x0410;
constexpr std::uint16_t CP_WINDOWS_1252 = 0x04E4;
constexpr std::uint32_t VOS_WINDOWS32 = 4;
constexpr std::uint32_t VFT_APP = 1;

// The project version, which the build passes as four numbers; the strings are made of the same
// numbers by the preprocessor.
#define QV_TEXT_OF(number) #number
// The extra level makes the preprocessor expand the argument before # quotes it;
// QV_TEXT_OF(QV_VERSION_MAJOR) alone would give the macro's name as text.
#define QV_NUMBER_TEXT(number) QV_TEXT_OF(number)
#define QV_PRODUCT_VERSION_TEXT QV_NUMBER_TEXT(QV_VERSION_MAJOR) "." QV_NUMBER_TEXT(QV_VERSION_MINOR)
// Brace initialization rejects a constant that does not fit 16 bits, so a part above 65535 stops
// the build instead of being cut.
constexpr std::array<std::uint16_t, 4> Version = {QV_VERSION_MAJOR, QV_VERSION_MINOR, QV_VERSION_PATCH,
                                                  QV_VERSION_TWEAK};
constexpr std::string_view VersionText =
    QV_PRODUCT_VERSION_TEXT "." QV_NUMBER_TEXT(QV_VERSION_PATCH) "." QV_NUMBER_TEXT(QV_VERSION_TWEAK);
constexpr std::string_view ProductVersionText = QV_PRODUCT_VERSION_TEXT;

QV_CONSTEXPR_CONTAINERS Packages::TPackageDefinition PackageInfo()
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

QV_CONSTEXPR_CONTAINERS TVersionDefinition VersionInfo()
{
    TVersionDefinition version;
    version.FileVersion = Version;
    version.ProductVersion = Version;
    version.FileFlagsMask = 0x3F;
    version.FileOS = VOS_WINDOWS32;
    version.FileType = VFT_APP;
    // The key is the language and code page as eight hex digits, 0410 then 04E4. Readers form it
    // from the Translations pair below, so the two must change together.
    version.StringTables = {{"041004E4",
                             {{"CompanyName", "Quorventa"},
                              {"FileDescription", "Quorventa Components Collection"},
                              {"FileVersion", VersionText},
                              {"InternalName", ""},
                              {"LegalCopyright", ""},
                              {"LegalTrademarks", ""},
                              {"OriginalFilename", "quorventa"},
                              {"ProductName", "Quorventa Components Collection"},
                              {"ProductVersion", ProductVersionText}}}};
    version.Translations = {{LANG_ITALIAN, CP_WINDOWS_1252}};
    return version;
}

QV_CONSTEXPR_CONTAINERS std::vector<std::uint8_t> BuildResources()
{
    // Windows looks for a module's version resource under the number 1, so that entry has a
    // numeric identifier instead of a name.
    std::vector<TResourceDefinition> resources = {
        {RT_RCDATA, "PACKAGEINFO", LANG_NEUTRAL, Packages::BuildPackageInfo(PackageInfo())},
        {RT_RCDATA, "DESCRIPTION", LANG_NEUTRAL, Utf16Text("Quorventa Components Collection")},
        {RT_RCDATA, "PACKAGEOPTIONS", LANG_NEUTRAL, UInt32Bytes(0x00000030)},
        {RT_VERSION, 1, LANG_ITALIAN, BuildVersionInfo(VersionInfo())},
    };
    // The icon joins the list before BuildDirectory turns it into the returned bytes; a resource
    // added later would be left out.
    AddIcon(resources, "MAINICON", LANG_ITALIAN, 1, Quorventa::MainIcon());
    return BuildDirectory(resources);
}

}  // namespace

// The macro takes the function itself, not its result; what it calls has to stay usable in
// constant evaluation.
QV_MODULE_RESOURCES(BuildResources)
