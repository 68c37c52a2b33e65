// The exports of the built quorventa.bpl: the package exports exactly its listed names, and
// nothing of the scroll thread or its entry routine.
#include <algorithm>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include <quorventa/Elffile.hpp>
#include <quorventa/Packages.hpp>

#include "ModuleExports.hpp"

namespace {

const std::string Module = QV_LIB_DIR "/quorventa.bpl";

std::set<std::string> DefinedNames()
{
    std::set<std::string> names;
    for (const std::string& name : Packages::ReadPackageFile(Module).Exports) names.insert(Elffile::Demangle(name));
    return names;
}

std::set<std::string> ListedOnBothTargets()
{
    return {
        "Initialize",
        "Finalize",
        "Quorventa::Initialize()",
        "Quorventa::Finalize()",
        "Ledscroller::Initialize()",
        "Ledscroller::Finalize()",
        "Ledscroller::Register()",
        // The class reference and the published-property table (the type information).
        "Ledscroller::TLedScroller::StaticClass()",
        "Ledscroller::TLedScroller::ClassType() const",
        "Ledscroller::TLedScroller::OwnProperties()",
        // The C++ type information, so that applications can cast to the class.
        "typeinfo for Ledscroller::TLedScroller",
        "vtable for Ledscroller::TLedScroller",
        "Ledscroller::TLedScroller::TLedScroller(Classes::TComponent*)",
        "Ledscroller::TLedScroller::~TLedScroller()",
        "Ledscroller::TLedScroller::Dispatch(void*)",
        "Ledscroller::TLedScroller::Paint()",
        "Ledscroller::TLedScroller::RenderScrollBitmap()",
        "Ledscroller::TLedScroller::WMSize(Messages::TMessage&)",
        "Ledscroller::TLedScroller::SetActive(bool)",
        "Ledscroller::TLedScroller::SetBottomEdge(int)",
        "Ledscroller::TLedScroller::SetFont(Graphics::TFont*)",
        "Ledscroller::TLedScroller::SetImageLedOff(Graphics::TBitmap*)",
        "Ledscroller::TLedScroller::SetImageLedOn(Graphics::TBitmap*)",
        "Ledscroller::TLedScroller::SetRightEdge(int)",
        "Ledscroller::TLedScroller::SetScrolled(bool)",
        "Ledscroller::TLedScroller::SetText(System::AnsiString)",
        "Ledscroller::TLedScroller::SetTransparentBitmaps(bool)",
        // Beyond the control's original list: every virtual member, so that an application's
        // class derived from the control links; the scroll position; the built-in round LEDs; the
        // live text and the ticker's gap.
        "Ledscroller::TLedScroller::Loaded()",
        "Ledscroller::TLedScroller::GetPosition() const",
        "Ledscroller::TLedScroller::SetPosition(int)",
        "Ledscroller::TLedScroller::GetLastPosition() const",
        "Ledscroller::MakeRoundLeds(int, int, int, int)",
        "Ledscroller::TLedScroller::SetNextText(System::AnsiString)",
        "Ledscroller::TLedScroller::ReplaceText(System::AnsiString)",
        "Ledscroller::TLedScroller::SetRepeatGap(int)",
    };
}

const std::set<std::string>& Listed()
{
    static const std::set<std::string> names = [] {
        std::set<std::string> both = ListedOnBothTargets();
        both.insert(QvTest::TargetListedExports.begin(), QvTest::TargetListedExports.end());
        return both;
    }();
    return names;
}

// The package's own symbols: C names and anything of its two units or its control. What else the
// module exports is inline code of the platform and the standard library.
bool IsOwn(const std::string& name)
{
    // The linker marks the ends of a module's data where a module it links with asks for them.
    static const std::set<std::string> linkerMarkers{"__bss_start", "_edata", "_end"};
    if (linkerMarkers.contains(name)) return false;
    return name.find("::") == std::string::npos || name.starts_with("Ledscroller::") ||
           name.starts_with("Quorventa::") || name.find("TLedScroller") != std::string::npos;
}

TEST(ModuleExportsTest, EveryListedNameIsExported)
{
    const std::set<std::string> names = DefinedNames();
    for (const std::string& listed : Listed()) EXPECT_TRUE(names.contains(listed)) << listed;
}

TEST(ModuleExportsTest, NothingOfThePackageBeyondTheList)
{
    for (const std::string& name : DefinedNames()) {
        if (IsOwn(name)) {
            EXPECT_TRUE(Listed().contains(name) || QvTest::AlsoExportedOnTarget.contains(name)) << name;
        }
    }
}

TEST(ModuleExportsTest, ScrollThreadIsNotExported)
{
    for (const std::string& name : DefinedNames()) EXPECT_EQ(name.find("TScrollThread"), std::string::npos) << name;
}

TEST(ModuleExportsTest, EntryRoutineIsNotAnExport)
{
    for (const char* entry : {"ModuleEntry", "DllMain", "DllMain@12"}) EXPECT_FALSE(DefinedNames().contains(entry));
}

}  // namespace
