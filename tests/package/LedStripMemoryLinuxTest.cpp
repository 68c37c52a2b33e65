// A text change needs memory for its new strip alone: under an address space that holds one
// strip but not two, it succeeds.
#include <gtest/gtest.h>

#include "AddressLimit.hpp"
#include "LedFixtures.hpp"

namespace {

using QvTest::TBoundedRun;

// A dot-font board 50 pixels high with LEDs 100000 pixels apart: a strip of one character is
// 600000 x 50 pixels, 120 MB, of two 240 MB; its unlit column takes 20 MB.
TEST(LedStripMemory, ATextChangeSucceedsWhereTheNewStripAloneFits)
{
    QV_SKIP_WITHOUT_ADDRESS_LIMIT();
    Ledscroller::TLedScroller board(nullptr);
    board.UseFont = false;
    auto led = QvTest::Picture({"R"});
    board.SetImageLedOff(led.get());
    board.SetImageLedOn(led.get());
    board.SetBounds(0, 0, 2, 50);
    board.SetBottomEdge(0);
    board.SetRightEdge(99999);
    board.SetText("8");
    const TBoundedRun run = QvTest::RunWithAddressRoom(std::uint64_t{300} << 20, [&] {
        board.SetText("9");
        if (board.GetText() != "9" || board.GetScrollBitmap()->GetWidth() != 600000)
            throw std::logic_error("unchanged");
    });
    EXPECT_EQ(run.Ending, TBoundedRun::Finished) << run.Message;
}

}  // namespace
