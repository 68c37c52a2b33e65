// The module resource directory, and the resource formats a package carries inside it: every
// resource of an accepted directory is also read as text, version and package information, and
// no two of its pieces share bytes.
// An accepted directory, written again, reads back the same.
#include <cstdint>
#include <span>

#include <quorventa/Packages.hpp>
#include <quorventa/ResourceBuilders.hpp>
#include <quorventa/Resources.hpp>

#include "FuzzHarness.hpp"

QV_FUZZ_START_UP

namespace {

using Resources::TResource;

bool SameId(const Resources::TResourceId& a, const Resources::TResourceId& b)
{
    return a.IsName() == b.IsName() && a.Id == b.Id && a.Name == b.Name;
}

bool SameResources(const std::vector<TResource>& a, const std::vector<TResource>& b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!SameId(a[i].Type, b[i].Type) || !SameId(a[i].Name, b[i].Name) || a[i].Language != b[i].Language ||
            a[i].Data != b[i].Data)
            return false;
    return true;
}

void ReadContents(const TResource& resource)
{
    QvFuzz::Refuses<Sysutils::EReadError>([&] { Resources::ReadUtf16Text(resource.Data, "fuzz text"); });
    QvFuzz::Refuses<Sysutils::EReadError>([&] { Resources::ParseVersionInfo(resource.Data, "fuzz version"); });
    QvFuzz::Refuses<Sysutils::EReadError>([&] { Packages::ParsePackageInfo(resource.Data, "fuzz package info"); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    Resources::TResourceDirectory directory;
    if (QvFuzz::Refuses<Sysutils::EReadError>(
            [&] { directory = Resources::TResourceDirectory::Parse(bytes, "fuzz directory"); }))
        return 0;
    // Pieces never share a byte, so together they fit in the section.
    std::size_t pieces = 12 + 20 * directory.Items().size();
    for (const TResource& resource : directory.Items())
        pieces += resource.Data.size() + (resource.Type.IsName() ? 2 + resource.Type.Name.size() : 0) +
                  (resource.Name.IsName() ? 2 + resource.Name.Name.size() : 0);
    QvFuzz::Require(pieces <= size, "the directory's pieces hold more bytes than the section: some overlap");
    for (const TResource& resource : directory.Items()) {
        const TResource* found = directory.Find(resource.Type, resource.Name, resource.Language);
        QvFuzz::Require(found == &resource, "Find does not return the one resource of its key");
        ReadContents(resource);
    }
    const std::vector<std::uint8_t> written = Resources::BuildDirectory(directory.Items());
    const auto again = Resources::TResourceDirectory::Parse(written, "fuzz directory written again");
    QvFuzz::Require(SameResources(directory.Items(), again.Items()),
                    "the directory changed when written and read again");
    return 0;
}
