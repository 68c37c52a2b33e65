// The project's own PE reader: headers, sections, the resource tree and the export names. An
// accepted module reads the same twice; its resources are one per key, each no larger than the
// input, and its export names hold no NUL.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <quorventa/PeFile.hpp>

#include "FuzzHarness.hpp"

// Reads the input from memory, without a scratch file, and checks the result in two steps: each
// resource and export name against the input's size and the directory's own lookup, then the whole
// against a second reading of the same bytes. TRead outlives the module it was taken from, which
// ends with each call of Read.
QV_FUZZ_START_UP

namespace {

struct TRead {
    std::optional<Resources::TResourceDirectory> Directory;
    std::vector<std::string> Exports;
};

TRead Read(const std::uint8_t* data, std::size_t size)
{
    const Resources::TPeFile module(std::vector<std::uint8_t>(data, data + size), "fuzz.bpl");
    return {module.Resources(), module.Exports()};
}

bool SameResources(const std::optional<Resources::TResourceDirectory>& a,
                   const std::optional<Resources::TResourceDirectory>& b)
{
    if (a.has_value() != b.has_value()) return false;
    if (!a) return true;
    return std::equal(a->Items().begin(), a->Items().end(), b->Items().begin(), b->Items().end(),
                      [](const Resources::TResource& x, const Resources::TResource& y) {
                          return x.Type.Id == y.Type.Id && x.Type.Name == y.Type.Name && x.Name.Id == y.Name.Id &&
                                 x.Name.Name == y.Name.Name && x.Language == y.Language && x.Data == y.Data;
                      });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TRead first;
    if (QvFuzz::Refuses<Sysutils::EReadError>([&] { first = Read(data, size); })) return 0;
    // The name must be strictly shorter than the input: with 100 bytes, a name of 99 passes and
    // one of 100 does not.
    for (const std::string& name : first.Exports)
        QvFuzz::Require(name.find('\0') == std::string::npos && name.size() < size, "an export name runs wild");
    if (first.Directory)
        for (const Resources::TResource& resource : first.Directory->Items()) {
            QvFuzz::Require(resource.Data.size() <= size, "a resource holds more bytes than the file");
            // Compares addresses, not contents: if two resources shared a key, Find could return
            // only one of them and the loop would stop at the other, even with equal data.
            QvFuzz::Require(first.Directory->Find(resource.Type, resource.Name, resource.Language) == &resource,
                            "Find does not return the one resource of its key");
        }
    // Not wrapped in Refuses: these bytes were accepted once, so an exception now goes uncaught
    // and ends the run.
    const TRead again = Read(data, size);
    QvFuzz::Require(SameResources(first.Directory, again.Directory) && first.Exports == again.Exports,
                    "the module reads differently the second time");
    return 0;
}
