// Differential: the reader of the input's own kind (the PE reader on a module starting with "MZ",
// the ELF reader on any other) against what the loader and qvpkg conclude from the same bytes in
// a file, which is what every target now decides by. Both refuse, with the same message, or both
// accept with the same resources; a package the loader accepts exports what the reader lists.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <quorventa/Elffile.hpp>
#include <quorventa/Packages.hpp>
#include <quorventa/PeFile.hpp>
#include <quorventa/Resources.hpp>

#include "ScratchFile.hpp"

// Judges one input three ways: by the reader its first two bytes select, by ReadModuleResources on
// the path, and by the package loader. The first two end as a TVerdict, so refusals and resources
// can be compared as plain values; ReadAs adds the exports to the first. The loader is held to one
// direction only: it may refuse what both readers accept, but not accept what they refuse.
QV_FUZZ_START_UP

namespace {

struct TVerdict {
    std::optional<std::string> Refusal;
    std::optional<Resources::TResourceDirectory> Directory;
};

bool SameId(const Resources::TResourceId& a, const Resources::TResourceId& b)
{
    return a.IsName() == b.IsName() && a.Id == b.Id && a.Name == b.Name;
}

bool SameDirectory(const std::optional<Resources::TResourceDirectory>& a,
                   const std::optional<Resources::TResourceDirectory>& b)
{
    // Two absent directories are equal; an absent one differs from one that is present but lists
    // nothing.
    if (a.has_value() != b.has_value()) return false;
    if (!a) return true;
    // Order counts, and so does length: a list that is only the start of the other is a
    // difference.
    return std::equal(a->Items().begin(), a->Items().end(), b->Items().begin(), b->Items().end(),
                      [](const Resources::TResource& x, const Resources::TResource& y) {
                          return SameId(x.Type, y.Type) && SameId(x.Name, y.Name) && x.Language == y.Language &&
                                 x.Data == y.Data;
                      });
}

// Only EReadError becomes a refusal. Any other exception passes through uncaught and stops the
// run.
template <class Read>
TVerdict Judged(Read read)
{
    TVerdict verdict;
    try {
        read(verdict);
    } catch (const Sysutils::EReadError& error) {
        verdict.Refusal = error.Message();
    }
    return verdict;
}

// The resources, and the exports when they can be read.
struct TOwnReading {
    TVerdict Resources;
    std::optional<std::vector<std::string>> Exports;
};

template <class Module, class ReadResources, class ReadExports>
TOwnReading ReadAs(Module make, ReadResources resources, ReadExports exports)
{
    TOwnReading reading;
    // Declared outside the lambda so that the exports are read from the same module as the
    // resources.
    std::optional<decltype(make())> module;
    reading.Resources = Judged([&](TVerdict& verdict) {
        module.emplace(make());
        verdict.Directory = resources(*module);
    });
    // Skipped after a refusal, when module may be empty. The verdict is dropped: exports that
    // cannot be read leave Exports empty and do not turn the module into a refused one.
    if (!reading.Resources.Refusal) Judged([&](TVerdict&) { reading.Exports = exports(*module); });
    return reading;
}

TOwnReading OwnKindsReader(const std::uint8_t* data, std::size_t size, const std::string& path)
{
    // The size comes first, since an input of no or one byte has no data[1]; such an input goes to
    // the ELF reader.
    if (size >= 2 && data[0] == 'M' && data[1] == 'Z')
        return ReadAs(
            [&] { return std::make_unique<Resources::TPeFile>(std::vector<std::uint8_t>(data, data + size), path); },
            [](const auto& module) { return module->Resources(); },
            [](const auto& module) { return module->Exports(); });
    return ReadAs([&] { return std::make_unique<Elffile::TElfFile>(path); },
                  [](const auto& module) { return Resources::ReadModuleResources(*module); },
                  [](const auto& module) {
                      std::vector<std::string> names;
                      for (const Elffile::TDynamicSymbol& symbol : module->DynamicSymbols())
                          if (symbol.Defined) names.push_back(symbol.Name);
                      return names;
                  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QvFuzz::TScratchFile scratch("module-readers");
    const std::string& path = scratch.Write(data, size);
    const TOwnReading own = OwnKindsReader(data, size, path);
    const TVerdict byPath =
        Judged([&](TVerdict& verdict) { verdict.Directory = Resources::ReadModuleResources(path); });
    QvFuzz::Require(own.Resources.Refusal == byPath.Refusal,
                    "the verdicts differ: the reader of its kind says '" + own.Resources.Refusal.value_or("accepted") +
                        "', by path '" + byPath.Refusal.value_or("accepted") + "'");
    QvFuzz::Require(SameDirectory(own.Resources.Directory, byPath.Directory),
                    "the reader by path lists other resources than the reader of its kind");
    Packages::TPackageFile package;
    const bool refused = QvFuzz::Refuses<Sysutils::EPackageError>([&] { package = Packages::ReadPackageFile(path); });
    // ReadAs has destroyed its module by now, so a descriptor still open on the file was left
    // behind by one of the readings.
    QvFuzz::RequireClosed(path);
    // Exports without a value equals no vector, not even an empty one, so a package accepted
    // although its exports could not be read fails here.
    QvFuzz::Require(refused || (!own.Resources.Refusal && own.Exports == package.Exports),
                    "the loader accepts a module, or lists exports, other than the reader of its kind");
    return 0;
}
