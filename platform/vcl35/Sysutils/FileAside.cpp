/*
 * Saves through a TFileAside, so a throw before Commit leaves the old file untouched.
 */
#include <quorventa/Sysutils.hpp>

namespace Sysutils {

void SaveFileAside(const std::string& fileName, std::string_view bytes)
{
    TFileAside file(fileName);
    file.Write(bytes);
    file.Commit();
}

}  // namespace Sysutils
