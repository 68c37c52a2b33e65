// An application's class derived from the control: it links against the module, its overrides of
// Paint and Loaded run, and the control's own work still happens through them.
#include <gtest/gtest.h>

#include <quorventa/Typinfo.hpp>

#include "LedFixtures.hpp"

// Outside an anonymous namespace, as an application's class is: its class reference is exported.
namespace QvDerivedTest {

using Ledscroller::TLedScroller;

constexpr Graphics::TColor Marker = 0x0000FF00;

// Marks its top-left pixel after the control's own painting, and counts what it was called for.
class TMarkedBoard : public TLedScroller {
    QV_DECLARE_INTERNAL_CLASS();

public:
    using TLedScroller::TLedScroller;
    int Paints = 0;
    int Loads = 0;

protected:
    void Paint() override
    {
        TLedScroller::Paint();
        GetCanvas()->SetPixel(0, 0, Marker);
        ++Paints;
    }
    void Loaded() override
    {
        TLedScroller::Loaded();
        ++Loads;
    }
};

QV_DEFINE_CLASS(TMarkedBoard, TLedScroller, "DerivedControlTest", nullptr, nullptr)

}  // namespace QvDerivedTest

namespace {

using Ledscroller::TLedScroller;
using QvDerivedTest::Marker;
using QvDerivedTest::TMarkedBoard;

TEST(DerivedControl, PaintOverrideDrawsOverTheControlsWindow)
{
    Forms::TForm form(nullptr);
    form.SetBounds(0, 0, 200, 60);
    auto* board = new TMarkedBoard(&form);
    board->SetParent(&form);
    board->SetBounds(0, 0, 3, 1);
    board->SetColor(0x00FF0000);
    auto off = QvTest::Picture({"y"});
    board->SetImageLedOff(off.get());
    board->SetRightEdge(0);
    board->SetBottomEdge(0);
    board->SetText("1");
    Forms::Application->ProcessMessages();
    EXPECT_GE(board->Paints, 1);
    EXPECT_EQ(board->GetCanvas()->GetPixel(0, 0), Marker);
    EXPECT_EQ(board->GetCanvas()->GetPixel(1, 0), 0x0000FFFF) << "the control's own window beside the mark";
}

TEST(DerivedControl, LoadedOverrideRunsOnceAndTheControlStillStartsScrolling)
{
    TMarkedBoard board(nullptr);
    board.SetWidth(5);
    board.ScrollTimer = 0;
    board.BeginLoading();
    Typinfo::SetOrdProp(board, "Active", 1);
    Typinfo::SetOrdProp(board, "Scrolled", 1);
    board.EndLoading();
    EXPECT_EQ(board.Loads, 1);
    ASSERT_TRUE(Forms::Application->HandleMessage(10000)) << "no scroll step came";
    EXPECT_EQ(board.GetPosition(), 1);
}

TEST(DerivedControl, IsAControlOfItsOwnClassWithTheInheritedProperties)
{
    TMarkedBoard board(nullptr);
    TLedScroller* const asControl = &board;
    EXPECT_EQ(dynamic_cast<TMarkedBoard*>(asControl), &board);
    EXPECT_EQ(asControl->ClassType(), TMarkedBoard::StaticClass());
    EXPECT_EQ(TMarkedBoard::StaticClass()->Parent, TLedScroller::StaticClass());
    EXPECT_EQ(Typinfo::GetPropList(TMarkedBoard::StaticClass()).size(),
              Typinfo::GetPropList(TLedScroller::StaticClass()).size());
}

}  // namespace
