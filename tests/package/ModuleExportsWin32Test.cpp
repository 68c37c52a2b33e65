// The PE build exports the control's members that the ELF build keeps inside the module.
#include "ModuleExports.hpp"

namespace QvTest {

const std::set<std::string> kTargetListedExports;
const std::set<std::string> kAlsoExportedOnTarget = {
    "Ledscroller::TLedScroller::Loaded()",
    "Ledscroller::TLedScroller::DestroyOwned()",
    "Ledscroller::TLedScroller::SetLedPicture(Graphics::TBitmap*, Graphics::TBitmap*, int)",
    "Ledscroller::TLedScroller::ApplyDefaultPicture(Graphics::TBitmap*, int)",
    "Ledscroller::TLedScroller::CopyWindow(int)",
    "Ledscroller::TLedScroller::RenderFontGlyphs()",
    "Ledscroller::TLedScroller::RenderDotGlyphs()",
    "Ledscroller::TLedScroller::SetPitch()",
    "Ledscroller::TLedScroller::SetStripSize(long long)",
    "Ledscroller::TLedScroller::StampUnlitGrid()",
    "Ledscroller::TLedScroller::DrawLitLed(long long, int, long long)",
    "Ledscroller::TLedScroller::LeadIn() const",
    "Ledscroller::TLedScroller::GlyphStart() const",
};

}  // namespace QvTest
