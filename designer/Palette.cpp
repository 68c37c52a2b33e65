/*
 * Sorts registered component classes into pages and remembers which package brought each. The
 * constructor claims the single listener and routes registrations to Add, which stamps them with
 * the package name and resources a TPackageScope has set. RemovePackage later finds a package's
 * classes by that name.
 */
#include <quorventa/designer/Palette.hpp>

#include <algorithm>
#include <atomic>

namespace Designer {

namespace {
// Classes has a single registration listener, so a single palette can hold it.
std::atomic<const TPalette*> listeningPalette{nullptr};
}  // namespace

TPalette::TPalette()
{
    const TPalette* none = nullptr;
    // Succeeds only while no palette is listening. A second one throws here, before it could
    // replace the first one's listener.
    if (!listeningPalette.compare_exchange_strong(none, this))
        throw Sysutils::EInvalidOperation("Another palette already takes the component registrations");
    Classes::SetRegisterComponentsListener(
        [this](const System::AnsiString& page, Classes::TComponentClass componentClass) {
            Add(page.str(), componentClass);
        });
}

TPalette::~TPalette()
{
    // The listener goes before the slot is freed; the other way round, a new palette could install
    // its listener in between and lose it here.
    Classes::SetRegisterComponentsListener(nullptr);
    listeningPalette.store(nullptr);
}

Classes::TComponentClass TPalette::FindClass(std::string_view className) const
{
    for (const TPalettePage& page : pages_)
        for (const TPaletteEntry& entry : page.Entries)
            if (Sysutils::SameText(entry.ComponentClass->ClassName, className)) return entry.ComponentClass;
    return nullptr;
}

void TPalette::Add(const std::string& page, Classes::TComponentClass componentClass)
{
    auto found =
        std::find_if(pages_.begin(), pages_.end(), [&](const TPalettePage& each) { return each.Name == page; });
    // insert may move the pages, so found is taken anew from its result.
    if (found == pages_.end()) found = pages_.insert(pages_.end(), TPalettePage{page, {}});
    std::vector<TPaletteEntry>& entries = found->Entries;
    const auto onPage = [&](const TPaletteEntry& entry) { return entry.ComponentClass == componentClass; };
    // A class registered again on the same page keeps its first entry and package; on another page
    // it gets an entry of its own.
    if (std::any_of(entries.begin(), entries.end(), onPage)) return;
    // Outside a scope scopeResources_ is null, which makes this false.
    const bool ownPicture =
        scopeResources_ && scopeResources_->Find(Resources::RT_BITMAP, std::string(componentClass->ClassName));
    entries.push_back({componentClass, scopePackage_, ownPicture});
}

void TPalette::RemovePackage(const std::string& package)
{
    for (TPalettePage& page : pages_)
        std::erase_if(page.Entries, [&](const TPaletteEntry& entry) {
            if (entry.Package != package) return false;
            Classes::UnregisterClass(entry.ComponentClass);
            return true;
        });
    // Pages left empty go too, so a later registration puts such a page at the end.
    std::erase_if(pages_, [](const TPalettePage& page) { return page.Entries.empty(); });
}

TPalette::TPackageScope::TPackageScope(TPalette& palette, std::string package,
                                       const Resources::TResourceDirectory& resources)
    : palette_(palette)
{
    palette_.scopePackage_ = std::move(package);
    // Only the address is kept, so the directory must outlive the scope.
    palette_.scopeResources_ = &resources;
}

TPalette::TPackageScope::~TPackageScope()
{
    // Cleared, not restored to an earlier value, so scopes must not be nested.
    palette_.scopePackage_.clear();
    palette_.scopeResources_ = nullptr;
}

}  // namespace Designer
