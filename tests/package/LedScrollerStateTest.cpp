// The control's state: construction, the published table, the setters and the worker's start.
#include <gtest/gtest.h>

#include <quorventa/Forms.hpp>
#include <quorventa/Typinfo.hpp>

#include "LedFixtures.hpp"

namespace {

using Ledscroller::TLedScroller;
using QvTest::Art;
using QvTest::Picture;

TEST(LedScrollerState, NewControlHasItsInitialValuesAndNoStrip)
{
    // With no owner, the control lives on the stack and nothing else frees it. Most later tests
    // build it this way.
    TLedScroller scroller(nullptr);
    EXPECT_EQ(scroller.GetWidth(), 100);
    EXPECT_EQ(scroller.GetHeight(), 24);
    EXPECT_TRUE(scroller.GetText().IsEmpty());
    EXPECT_EQ(scroller.GetBottomEdge(), 1);
    EXPECT_EQ(scroller.GetRightEdge(), 1);
    EXPECT_EQ(scroller.ScrollTimer.load(), 100);
    EXPECT_FALSE(scroller.GetActive());
    EXPECT_FALSE(scroller.GetScrolled());
    EXPECT_FALSE(scroller.GetTransparentBitmaps());
    EXPECT_TRUE(scroller.UseFont);
    EXPECT_TRUE(scroller.GetImageLedOn()->GetEmpty());
    EXPECT_TRUE(scroller.GetImageLedOff()->GetEmpty());
    EXPECT_TRUE(scroller.GetScrollBitmap()->GetEmpty());
    // A pitch of 0 shows that construction ran no rebuild, since a rebuild gives at least 1.
    // NullFontIsRefusedAndChangesNothing uses the same mark.
    EXPECT_EQ(scroller.GetCellWidth(), 0);
    EXPECT_EQ(scroller.GetCellHeight(), 0);
    EXPECT_FALSE(scroller.GetScrollThread()->GetStarted());
    EXPECT_EQ(scroller.GetPosition(), 0);
    EXPECT_EQ(scroller.GetLastPosition(), 0);
}

TEST(LedScrollerState, PublishesTwentyThreePropertiesInOrder)
{
    const auto props = Typinfo::GetPropList(TLedScroller::StaticClass());
    // The names go into a vector, not a set, so a missing, extra or moved property fails the
    // comparison.
    std::vector<std::string> names;
    for (const auto* prop : props) names.emplace_back(prop->Name);
    const std::vector<std::string> expected = {"Name",
                                               "Tag",
                                               "Left",
                                               "Top",
                                               "Width",
                                               "Height",
                                               "Cursor",
                                               "Hint",
                                               "HelpContext",
                                               "Align",
                                               "Color",
                                               "ParentColor",
                                               "Visible",
                                               "Active",
                                               "Font",
                                               "BottomEdge",
                                               "RightEdge",
                                               "ImageLedOn",
                                               "ImageLedOff",
                                               "Scrolled",
                                               "ScrollTimer",
                                               "Text",
                                               "TransparentBitmaps"};
    EXPECT_EQ(names, expected);
    EXPECT_STREQ(TLedScroller::StaticClass()->UnitName, "ledScroller");
    EXPECT_EQ(TLedScroller::StaticClass()->Parent, Controls::TCustomControl::StaticClass());
}

TEST(LedScrollerState, OwnRowsHaveTheirAccessesAndDefaults)
{
    struct Row {
        const char* name;
        const char* write;
        // An empty optional stands for a property without a declared default, as the font, picture
        // and text rows have.
        std::optional<std::int64_t> defaultValue;
    };
    // The colour default passes through a signed 32-bit cast before it widens to 64 bits, so the
    // row holds -2147483643. Without the cast it would hold 2147483653 and differ from a
    // sign-extended default.
    const Row rows[] = {
        {"Align", "SetAlign", 0},
        {"Color", "SetColor", static_cast<std::int32_t>(0x80000005u)},
        {"ParentColor", "SetParentColor", 1},
        {"Visible", "SetVisible", 1},
        {"Active", "SetActive", 0},
        {"Font", "SetFont", std::nullopt},
        {"BottomEdge", "SetBottomEdge", 1},
        {"RightEdge", "SetRightEdge", 1},
        {"ImageLedOn", "SetImageLedOn", std::nullopt},
        {"ImageLedOff", "SetImageLedOff", std::nullopt},
        {"Scrolled", "SetScrolled", 0},
        {"ScrollTimer", "ScrollTimer", 100},
        {"Text", "SetText", std::nullopt},
        {"TransparentBitmaps", "SetTransparentBitmaps", 0},
    };
    for (const Row& row : rows) {
        // The trace puts the row's name into a failure message, which the loop's line alone would
        // not tell.
        SCOPED_TRACE(row.name);
        const Typinfo::TPropInfo* prop = Typinfo::FindPropInfo(TLedScroller::StaticClass(), row.name);
        // This must be an ASSERT: the next lines dereference the pointer.
        ASSERT_NE(prop, nullptr);
        EXPECT_STREQ(prop->WriteName, row.write);
        EXPECT_EQ(prop->Default, row.defaultValue);
    }
    // ScrollTimer is reached as a field in both directions, so writing the property runs no
    // setter. That is why its row above carries the field's name where the others name a method.
    const auto* scrollTimer = Typinfo::FindPropInfo(TLedScroller::StaticClass(), "ScrollTimer");
    EXPECT_EQ(scrollTimer->ReadKind, Typinfo::TAccessKind::Field);
    EXPECT_EQ(scrollTimer->WriteKind, Typinfo::TAccessKind::Field);
}

TEST(LedScrollerState, ANewControlWritesNoneOfItsOwnOrdinals)
{
    TLedScroller scroller(nullptr);
    // Each of these values still equals its declared default, so streaming leaves it out. A
    // changed initial value without a matching default would fail here.
    for (const char* name : {"Active", "BottomEdge", "RightEdge", "Scrolled", "ScrollTimer", "TransparentBitmaps"})
        EXPECT_FALSE(Typinfo::ShouldWriteProp(scroller, *Typinfo::FindPropInfo(TLedScroller::StaticClass(), name)))
            << name;
    // 250 differs from the default of 100, so the same property must now be written. Reading it
    // back from the field also shows that the property path reaches it.
    Typinfo::SetOrdProp(scroller, "ScrollTimer", 250);
    EXPECT_EQ(scroller.ScrollTimer.load(), 250);
    EXPECT_TRUE(Typinfo::ShouldWriteProp(scroller, *Typinfo::FindPropInfo(TLedScroller::StaticClass(), "ScrollTimer")));
}

TEST(LedScrollerState, ScrollThreadCarriesTypeInformationWithoutProperties)
{
    TLedScroller scroller(nullptr);
    const System::TMetaClass* meta = scroller.GetScrollThread()->ClassType();
    EXPECT_STREQ(meta->ClassName, "TScrollThread");
    EXPECT_STREQ(meta->UnitName, "ledScroller");
    EXPECT_EQ(meta->Parent, Classes::TThread::StaticClass());
    // The list is empty although the class has type information: a class can be registered without
    // publishing anything.
    EXPECT_TRUE(Typinfo::GetPropList(meta).empty());
}

TEST(LedScrollerState, SettersCopyTheCallersObjects)
{
    TLedScroller scroller(nullptr);
    auto on = Picture({"RR", "Rk"});
    scroller.SetImageLedOn(on.get());
    // The caller's pixel is overwritten and then the bitmap is freed, so neither shared pixels nor
    // a kept pointer could pass the comparison below.
    on->ScanLine(0)[0] = 0;
    on.reset();
    EXPECT_EQ(Art(*scroller.GetImageLedOn()), Art({"RR", "Rk"}));

    auto font = std::make_unique<Graphics::TFont>();
    font->SetSize(20);
    scroller.SetFont(font.get());
    font->SetSize(30);
    EXPECT_EQ(scroller.GetFont()->GetSize(), 20);
    // SetFont must also reach the canvas font, and the caller's later change to 30 must not.
    EXPECT_EQ(scroller.GetCanvas()->GetFont()->GetSize(), 20);
}

TEST(LedScrollerState, NullPictureBecomesTheDefaultSquare)
{
    // Pointers to members let one loop run the same checks on the lit and the unlit picture.
    struct Case {
        void (TLedScroller::*set)(Graphics::TBitmap*);
        Graphics::TBitmap* (TLedScroller::*get)() const;
        const char* art;
    };
    // Lit is 0x00FFFF00 (cyan), unlit 0x00FF0000 (blue).
    for (const Case& c : {Case{&TLedScroller::SetImageLedOn, &TLedScroller::GetImageLedOn, "cc\ncc\n"},
                          Case{&TLedScroller::SetImageLedOff, &TLedScroller::GetImageLedOff, "BB\nBB\n"}}) {
        TLedScroller scroller(nullptr);
        // The flag is switched on first because it starts as false. The check at the end then
        // proves that the null picture cleared it.
        scroller.SetTransparentBitmaps(true);
        (scroller.*c.set)(nullptr);
        EXPECT_EQ(QvTest::PixelArt(*(scroller.*c.get)(), "cB", {0x00FFFF00, 0x00FF0000}), c.art);
        EXPECT_FALSE(scroller.GetTransparentBitmaps());
    }
}

TEST(LedScrollerState, EmptyPictureIsCopiedWithoutDefault)
{
    TLedScroller scroller(nullptr);
    // The null call puts the default square in place first, so the empty result below must come
    // from the second call. An empty bitmap is a picture like any other; null alone asks for the
    // default.
    scroller.SetImageLedOn(nullptr);
    Graphics::TBitmap empty;
    scroller.SetImageLedOn(&empty);
    EXPECT_TRUE(scroller.GetImageLedOn()->GetEmpty());
}

// Counts the notifications, so a test can tell one call from none or from several.
class TCountingDesigner : public Forms::IDesigner {
public:
    void Modified() override { ++count; }
    int count = 0;
};

TEST(LedScrollerState, DefaultPictureTellsTheDesignerOnlyAtDesignTime)
{
    // The designer is declared before the form that points to it, so it is destroyed after the
    // form.
    TCountingDesigner designer;
    Forms::TForm designed(nullptr);
    designed.SetDesigner(&designer);
    // The form is passed as the owner, so the test does not delete the control itself.
    auto* atDesign = new TLedScroller(&designed);
    atDesign->SetImageLedOff(nullptr);
    EXPECT_EQ(designer.count, 1);
    auto on = Picture({"R"});
    atDesign->SetImageLedOn(on.get());
    // The count stays at 1: a picture supplied by the caller is not reported, in contrast to the
    // default that the control makes up.
    EXPECT_EQ(designer.count, 1);

    // This form has no designer, so the default picture must be set without one to notify.
    Forms::TForm running(nullptr);
    auto* atRun = new TLedScroller(&running);
    EXPECT_NO_THROW(atRun->SetImageLedOn(nullptr));
}

TEST(LedScrollerState, NullFontIsRefusedAndChangesNothing)
{
    TLedScroller scroller(nullptr);
    // Changing the font through the getter runs no rebuild, so the pitch is still 0 when SetFont
    // is called and the last check can tell whether SetFont went on to rebuild.
    scroller.GetFont()->SetSize(14);
    EXPECT_THROW(scroller.SetFont(nullptr), Sysutils::EConvertError);
    EXPECT_EQ(scroller.GetFont()->GetSize(), 14);
    EXPECT_EQ(scroller.GetCellWidth(), 0) << "no rebuild after the failed copy";
}

TEST(LedScrollerState, EdgesAreStoredUnchecked)
{
    TLedScroller scroller(nullptr);
    // The unlit picture is empty, so the sums are 0 - 20 = -20 and 0 + 0 = 0. Both pitches are
    // raised to 1, while the getters still return the values as given.
    scroller.SetRightEdge(-20);
    scroller.SetBottomEdge(0);
    EXPECT_EQ(scroller.GetRightEdge(), -20);
    EXPECT_EQ(scroller.GetBottomEdge(), 0);
    EXPECT_EQ(scroller.GetCellWidth(), 1);
    EXPECT_EQ(scroller.GetCellHeight(), 1);
}

TEST(LedScrollerState, SetTextAndSetScrolledResetThePositionOtherSettersKeepIt)
{
    TLedScroller scroller(nullptr);
    scroller.SetScrolled(true);
    scroller.SetText("12");
    // The position is set after the text because SetText would put it back to 0.
    scroller.SetPosition(7);
    scroller.SetRightEdge(2);
    EXPECT_EQ(scroller.GetPosition(), 7);
    // The text is the same as before, yet the position is reset: the setter does its work even for
    // an equal value.
    scroller.SetText("12");
    EXPECT_EQ(scroller.GetPosition(), 0);
    scroller.SetPosition(7);
    scroller.SetScrolled(false);
    EXPECT_EQ(scroller.GetPosition(), 0);
}

TEST(LedScrollerState, WorkerStartsOnlyWhenActiveIsSetWhileScrolled)
{
    TLedScroller scroller(nullptr);
    scroller.SetActive(true);
    // Turning on Scrolled while Active is already true does not start the worker. Setting Active
    // again does, even though its value does not change, so the order of the two calls matters
    // outside loading.
    scroller.SetScrolled(true);
    EXPECT_FALSE(scroller.GetScrollThread()->GetStarted());
    scroller.SetActive(true);
    EXPECT_TRUE(scroller.GetScrollThread()->GetStarted());
    scroller.SetActive(false);
    // Switching Active off suspends the thread and does not end it.
    EXPECT_TRUE(scroller.GetScrollThread()->GetSuspended());
    scroller.SetScrolled(false);
    scroller.SetActive(true);
    EXPECT_TRUE(scroller.GetScrollThread()->GetSuspended()) << "Active does not drive the worker while unscrolled";
}

TEST(LedScrollerState, LoadingWithActiveAndScrolledStartsTheWorkerOnce)
{
    TLedScroller scroller(nullptr);
    scroller.BeginLoading();
    // Active comes before Scrolled here, an order that would leave the worker unstarted outside
    // loading, as the test above shows. The start is held back until EndLoading, when both values
    // are known.
    Typinfo::SetOrdProp(scroller, "Active", 1);
    Typinfo::SetOrdProp(scroller, "Scrolled", 1);
    EXPECT_FALSE(scroller.GetScrollThread()->GetStarted());
    scroller.EndLoading();
    EXPECT_TRUE(scroller.GetScrollThread()->GetStarted());
    EXPECT_FALSE(scroller.GetScrollThread()->GetSuspended());
}

TEST(LedScrollerState, DestroysCleanlyInEveryWorkerState)
{
    // State 0 destroys a worker that was not started, state 1 a running one and state 2 a
    // suspended one. The destructor has to finish in all three.
    for (int state = 0; state < 3; ++state) {
        auto scroller = std::make_unique<TLedScroller>(nullptr);
        scroller->SetScrolled(true);
        if (state >= 1) scroller->SetActive(true);
        if (state == 2) scroller->SetActive(false);
        EXPECT_NO_THROW(scroller.reset()) << state;
    }
}

}  // namespace
