// The PE build exports the control's members that the ELF build keeps inside the module.
#include "ModuleExports.hpp"

namespace QvTest {

// Gives the shared export tests their values for the PE build, where no name is required beyond
// the common list and further members of the control are tolerated. Those tests add the first set
// to the names that must be exported, and look up an unlisted name in the second. Both objects are
// const, so they have external linkage only because the included header declares them extern
// first.
const std::set<std::string> TargetListedExports;
// Being in this set only permits a name and does not demand it. Each entry has to match the
// demangled text exactly, down to [abi:cxx11] and the fully written basic_string type.
const std::set<std::string> AlsoExportedOnTarget = {
    "Ledscroller::TLedScroller::Loaded()",
    "Ledscroller::TLedScroller::DestroyOwned()",
    "Ledscroller::TLedScroller::CopyWindow(int)",
    "Ledscroller::TLedScroller::ApplyLook(Ledscroller::TLook const&)",
    "Ledscroller::TLedScroller::Board() const",
    "Ledscroller::TLedScroller::ChangeLook(Ledscroller::TLook const&, std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> > const&, bool)",
    "Ledscroller::TLedScroller::CurrentLook() const",
    "Ledscroller::TLedScroller::DefaultPicture(Graphics::TBitmap const&, int)",
    "Ledscroller::TLedScroller::Described[abi:cxx11]() const",
    "Ledscroller::TLedScroller::FinishStrip(Ledscroller::Strip::TUnlitGrid&)",
    "Ledscroller::TLedScroller::LayOutStrip(Ledscroller::TStripPlan const&)",
    "Ledscroller::TLedScroller::NotifyDesigner()",
    "Ledscroller::TLedScroller::Render(Ledscroller::TStripPlan const&)",
    "Ledscroller::TLedScroller::RenderDotGlyphs(Ledscroller::TStripPlan const&)",
    "Ledscroller::TLedScroller::RenderFontGlyphs(Ledscroller::TStripPlan const&)",
    "Ledscroller::TLedScroller::Scrolls() const",
    "Ledscroller::TLedScroller::SetLedPicture(bool, Graphics::TBitmap*)",
    "Ledscroller::TLedScroller::ShowUnlitEdge(long long, int, Ledscroller::TLedScroller::TRows const&)",
    "Ledscroller::TLedScroller::ShowUnlitGridAlone()",
    "Ledscroller::TLedScroller::RenderWithRoom(Ledscroller::TStripPlan const&, Ledscroller::TLedScroller::TLookBackup&)",
    "Ledscroller::TLedScroller::CentredRows(int) const",
    "Ledscroller::TLedScroller::Scrolls() const",
    "Ledscroller::TLedScroller::Wrap()",
    "Ledscroller::TLedScroller::UnlitGrid(Graphics::TBitmap&) const",
    "Ledscroller::TLedScroller::Wrap()",
};

}  // namespace QvTest
