/*
 * Checks how controls share their parent's area, inherit colour, gain and lose windows, and keep
 * the parent and child links sound. LayOut builds a small parent from a table row and returns the
 * resulting bounds, while the other tests change a live tree and read the effects back. A form
 * serves as the root where windows matter, because it has a window of its own from the start and
 * controls put on it get theirs through it. Tests that use a form empty the message queue before
 * they end.
 */
#include <memory>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <quorventa/Controls.hpp>
#include <quorventa/Forms.hpp>

namespace {

using Classes::Rect;
using Classes::TRect;
using Controls::TAlign;
using Controls::TControl;
using Controls::TWinControl;
using namespace Controls;
using testing::HasSubstr;
using testing::ThrowsMessage;

struct TChildSpec {
    TAlign Align;
    int Width;
    int Height;
    bool Visible = true;
};

struct TLayoutCase {
    const char* Name;
    std::vector<TChildSpec> Children;  // in the order they are put on the parent
    // One rectangle for each child, in the order of Children and not in the order the layout
    // places them. Rect takes left, top, right and bottom.
    std::vector<TRect> Expected;
};

// A 10 × 8 parent; each child starts at (1, 1) with its own size.
std::vector<TRect> LayOut(const std::vector<TChildSpec>& specs)
{
    // The parent owns the children and frees them on return, so only copies of their bounds leave
    // this function. It has no window, which shows that alignment does not need one.
    TWinControl parent(nullptr);
    parent.SetBounds(0, 0, 10, 8);
    std::vector<TControl*> children;
    for (const TChildSpec& spec : specs) {
        auto* child = new TControl(&parent);
        child->SetBounds(1, 1, spec.Width, spec.Height);
        child->SetAlign(spec.Align);
        child->SetVisible(spec.Visible);
        // Comes last, so that each child joins with its size, alignment and visibility settled,
        // and the order of specs becomes the insertion order.
        child->SetParent(&parent);
        children.push_back(child);
    }
    std::vector<TRect> bounds;
    for (const TControl* child : children) bounds.push_back(child->GetBoundsRect());
    return bounds;
}

// Space is handed out by kind first and by insertion order within a kind. A child on an edge keeps
// its thickness and is stretched along that edge, and the client takes what remains.
TEST(ControlLayoutTest, AlignedChildrenShareTheParentTopBottomLeftRightThenClient)
{
    // In the second row the top takes rows 0 to 2 and the bottom 5 to 8, so left and right span
    // rows 2 to 5 and the client gets columns 1 to 8 between them. In the last row the top uses 6
    // of 8 rows; the bottom keeps its height of 5 and so overlaps it from row 3, and the client
    // ends up empty at row 6 rather than with a negative height.
    const TLayoutCase cases[] = {
        {"one top", {{alTop, 3, 2}}, {Rect(0, 0, 10, 2)}},
        {"one of each, inserted out of kind order",
         {{alClient, 1, 1}, {alRight, 2, 1}, {alLeft, 1, 1}, {alBottom, 1, 3}, {alTop, 1, 2}},
         {Rect(1, 2, 8, 5), Rect(8, 2, 10, 5), Rect(0, 2, 1, 5), Rect(0, 5, 10, 8), Rect(0, 0, 10, 2)}},
        {"two of a kind stack in insertion order",
         {{alTop, 1, 2}, {alTop, 1, 1}, {alRight, 3, 1}, {alRight, 1, 1}},
         {Rect(0, 0, 10, 2), Rect(0, 2, 10, 3), Rect(7, 3, 10, 8), Rect(6, 3, 7, 8)}},
        {"hidden controls take no room and keep their bounds",
         {{alTop, 4, 2, false}, {alTop, 1, 3}},
         {Rect(1, 1, 5, 3), Rect(0, 0, 10, 3)}},
        {"unaligned controls stay where they are",
         {{alNone, 4, 2}, {alClient, 1, 1}},
         {Rect(1, 1, 5, 3), Rect(0, 0, 10, 8)}},
        {"more than fits leaves nothing, never less",
         {{alTop, 1, 6}, {alBottom, 1, 5}, {alClient, 1, 1}},
         {Rect(0, 0, 10, 6), Rect(0, 3, 10, 8), Rect(0, 6, 10, 6)}},
    };
    for (const TLayoutCase& layout : cases) EXPECT_EQ(LayOut(layout.Children), layout.Expected) << layout.Name;
}

TEST(ControlLayoutTest, TheLayoutFollowsResizeAlignAndVisibilityChanges)
{
    Forms::TForm form(nullptr);
    form.SetBounds(0, 0, 10, 8);
    auto* top = new TControl(&form);
    auto* client = new TWinControl(&form);
    top->SetHeight(2);
    top->SetAlign(alTop);
    client->SetAlign(alClient);
    top->SetParent(&form);
    client->SetParent(&form);
    // No messages are processed between a change and its check in this test, so the new layout
    // must be in place when the setter returns.
    EXPECT_EQ(client->GetBoundsRect(), Rect(0, 2, 10, 8));

    form.SetBounds(0, 0, 12, 9);
    EXPECT_EQ(top->GetBoundsRect(), Rect(0, 0, 12, 2));
    EXPECT_EQ(client->GetBoundsRect(), Rect(0, 2, 12, 9));
    // The window's pixel surface has to follow the new width, not just the stored bounds.
    EXPECT_EQ(client->GetSurface()->Pixels().Width, 12);

    top->SetHeight(4);
    EXPECT_EQ(client->GetBoundsRect(), Rect(0, 4, 12, 9));
    top->SetVisible(false);
    EXPECT_EQ(client->GetBoundsRect(), Rect(0, 0, 12, 9));
    top->SetVisible(true);
    // As a top control it had been stretched to width 12, and alLeft keeps the current width. It
    // therefore fills the whole form and leaves the client a strip of no width at x = 12.
    top->SetAlign(alLeft);
    EXPECT_EQ(top->GetBoundsRect(), Rect(0, 0, 12, 9));
    EXPECT_EQ(client->GetBoundsRect(), Rect(12, 0, 12, 9));
    top->SetParent(nullptr);
    EXPECT_EQ(client->GetBoundsRect(), Rect(0, 0, 12, 9));
    // The form owns it too, but a component deleted early leaves its owner's list, so it is not
    // freed twice.
    delete top;
    Forms::Application->ProcessMessages();
}

TEST(ControlLayoutTest, ParentColorFollowsTheParentUntilTheControlGetsAColourOfItsOwn)
{
    Forms::TForm form(nullptr);
    auto* panel = new TWinControl(&form);
    auto* label = new TControl(&form);
    auto* own = new TControl(&form);
    EXPECT_TRUE(panel->GetParentColor());
    panel->SetParent(&form);
    label->SetParent(panel);
    // Setting a colour switches ParentColor off, so joining the panel afterwards does not
    // overwrite the blue.
    own->SetColor(Graphics::clBlue);
    own->SetParent(panel);
    EXPECT_EQ(panel->GetColor(), Graphics::clBtnFace);
    EXPECT_EQ(label->GetColor(), Graphics::clBtnFace);

    form.SetColor(Graphics::clRed);
    EXPECT_EQ(panel->GetColor(), Graphics::clRed);
    EXPECT_EQ(label->GetColor(), Graphics::clRed);
    EXPECT_EQ(own->GetColor(), Graphics::clBlue);
    EXPECT_FALSE(own->GetParentColor());
    EXPECT_TRUE(panel->GetParentColor());
    // Only a colour of the control's own needs storing; an inherited one comes back from the
    // parent.
    EXPECT_FALSE(panel->IsColorStored());
    EXPECT_TRUE(own->IsColorStored());

    // The panel now cuts the chain: the label follows its lime, and the form's later yellow gets
    // no further than the panel.
    panel->SetColor(Graphics::clLime);
    EXPECT_FALSE(panel->GetParentColor());
    EXPECT_TRUE(panel->IsColorStored());
    EXPECT_EQ(label->GetColor(), Graphics::clLime);
    form.SetColor(Graphics::clYellow);
    EXPECT_EQ(panel->GetColor(), Graphics::clLime);

    // Switching it back on takes up the form's present colour at once and passes it on to the
    // label.
    panel->SetParentColor(true);
    EXPECT_EQ(panel->GetColor(), Graphics::clYellow);
    EXPECT_EQ(label->GetColor(), Graphics::clYellow);

    TWinControl other(nullptr);
    other.SetColor(Graphics::clNavy);
    label->SetParent(&other);
    EXPECT_EQ(label->GetColor(), Graphics::clNavy);
    // The label is owned by the form but lies on a local control, so it is taken off before that
    // control goes out of scope.
    label->SetParent(nullptr);
    Forms::Application->ProcessMessages();
}

TEST(ControlLayoutTest, AColourChangeAsksForARepaintOfEveryWindowThatTakesIt)
{
    Forms::TForm form(nullptr);
    TWinControl follower(nullptr), keeper(nullptr);
    follower.SetParent(&form);
    keeper.SetColor(Graphics::clBlue);
    keeper.SetParent(&form);
    // Clears what creating the windows queued, so that the count below holds only the effects of
    // SetColor.
    Forms::Application->ProcessMessages();
    form.SetColor(Graphics::clRed);
    EXPECT_EQ(Windows::PendingMessageCount(), 2u);
    // Messages are taken off the queue without being dispatched. The keeper has its own colour and
    // must not be among them; the order of the other two is left open.
    std::vector<Windows::HWND> painted;
    while (const auto msg = Windows::GetMessage(0)) painted.push_back(msg->Window);
    EXPECT_THAT(painted, testing::UnorderedElementsAre(form.GetHandle(), follower.GetHandle()));
}

TEST(ControlLayoutTest, AWindowExistsExactlyWhileItsParentHasOne)
{
    Forms::TForm form(nullptr);
    TWinControl panel(nullptr), inner(nullptr);
    EXPECT_TRUE(form.HandleAllocated());
    EXPECT_THAT([&] { inner.HandleNeeded(); },
                ThrowsMessage<Sysutils::EInvalidOperation>(HasSubstr("has no parent window")));

    // The panel has no window yet, so inner gets none either. Putting the panel on the form then
    // creates both.
    inner.SetParent(&panel);
    EXPECT_FALSE(inner.HandleAllocated());
    panel.SetParent(&form);
    EXPECT_TRUE(panel.HandleAllocated());
    EXPECT_TRUE(inner.HandleAllocated());
    EXPECT_NE(inner.GetSurface(), nullptr);

    // Noted before the detach, to show that the window itself is gone and not just the control's
    // hold on it. Losing the window leaves the link from inner to panel intact.
    const Windows::HWND innerHandle = inner.GetHandle();
    panel.SetParent(nullptr);
    EXPECT_FALSE(panel.HandleAllocated());
    EXPECT_FALSE(inner.HandleAllocated());
    EXPECT_FALSE(Windows::IsWindow(innerHandle));
    EXPECT_EQ(inner.GetParent(), &panel);
    Forms::Application->ProcessMessages();
}

TEST(ControlLayoutTest, AControlCannotLieOnItselfOrOnItsOwnChildren)
{
    TWinControl outer(nullptr), inner(nullptr);
    outer.SetName("Outer");
    inner.SetParent(&outer);
    // Inner already lies on outer, so this would close a ring of parents. The checks after it show
    // that a refused call leaves the tree as it was.
    EXPECT_THAT([&] { outer.SetParent(&inner); },
                ThrowsMessage<Sysutils::EInvalidOperation>(HasSubstr("TWinControl 'Outer' cannot be put on")));
    EXPECT_THROW(outer.SetParent(&outer), Sysutils::EInvalidOperation);
    EXPECT_EQ(outer.GetParent(), nullptr);
    ASSERT_EQ(outer.ControlCount(), 1);
    EXPECT_EQ(outer.GetControl(0), &inner);
    // Valid indexes run from 0 to ControlCount() - 1, so with one child 1 is already out of range.
    EXPECT_THROW(outer.GetControl(1), Sysutils::ERangeError);
}

TEST(ControlLayoutTest, ADestroyedParentLeavesItsChildrenDetachedAndADestroyedChildLeavesItsParent)
{
    Forms::TForm form(nullptr);
    auto panel = std::make_unique<TWinControl>(nullptr);
    TWinControl survivor(nullptr);
    auto leaving = std::make_unique<TControl>(nullptr);
    panel->SetParent(&form);
    survivor.SetParent(panel.get());
    leaving->SetParent(panel.get());
    ASSERT_EQ(panel->ControlCount(), 2);

    leaving.reset();
    ASSERT_EQ(panel->ControlCount(), 1);
    // The survivor is a local that the panel does not own, so it must be detached and not freed;
    // otherwise it would keep a pointer to a destroyed parent.
    panel.reset();
    EXPECT_EQ(survivor.GetParent(), nullptr);
    EXPECT_FALSE(survivor.HandleAllocated());
    EXPECT_EQ(form.ControlCount(), 0);
    Forms::Application->ProcessMessages();
}

}  // namespace
