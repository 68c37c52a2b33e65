// A text change needs memory for its new strip alone: under an address space that holds one
// strip but not two, it succeeds; where not even that fits, the old values stay and the unlit grid
// shows. A resize whose strip cannot be made shows the old rows centred on Color.
#include <gtest/gtest.h>

#include "AddressLimit.hpp"
#include "LedFixtures.hpp"

namespace {

using Ledscroller::TLedScroller;
using QvTest::TBoundedRun;

constexpr Graphics::TColor Green = 0x00008000;

// What the control shows, as character art of the fixtures' palette.
std::string Shown(TLedScroller& board)
{
    board.Perform(Messages::WM_PAINT);
    Graphics::TBitmap shown;
    shown.SetSize(board.GetWidth(), board.GetHeight());
    shown.GetCanvas()->CopyRect(board.GetClientRect(), board.GetCanvas(), board.GetClientRect());
    return QvTest::Art(shown);
}

std::string Rows(int count, const std::string& row)
{
    std::string rows;
    for (int y = 0; y < count; ++y) rows += row + "\n";
    return rows;
}

// A dot-font board two pixels wide and 64 high on green, unlit LEDs blue, lit ones red, one LED a
// row and LEDs 100000 pixels apart: the strip of "8" is 600000 x 64 pixels, 154 MB, that of "88"
// twice as much, 307 MB, and the unlit grid shows the blue column and green.
class LedStripMemory : public testing::Test {
protected:
    LedStripMemory()
    {
        board_.UseFont = false;
        board_.SetColor(Green);
        board_.SetImageLedOff(off_.get());
        board_.SetImageLedOn(on_.get());
        board_.SetBounds(0, 0, 2, 64);
        board_.SetBottomEdge(0);
        board_.SetRightEdge(99999);
        board_.SetText("8");
    }

    // The old strip is part of the process when the child starts: the room is what the new one
    // may take besides, which holds the new strip only once the old one has gone.
    TBoundedRun ChangeTextWithRoom(std::uint64_t roomBytes)
    {
        return QvTest::RunWithAddressRoom(roomBytes, [&] {
            try {
                board_.SetText("88");
            } catch (const Sysutils::EOutOfResources& error) {
                if (board_.GetText() != "8" || board_.GetScrollBitmap()->GetWidth() != 0 ||
                    Shown(board_) != Rows(64, "bg"))
                    throw std::logic_error("the old values or the unlit grid are lost");
                throw;
            }
            if (board_.GetScrollBitmap()->GetWidth() != 1200000) throw std::logic_error("another strip");
        });
    }

    QvTest::TScrollerOnForm onForm_;
    TLedScroller& board_ = onForm_.Scroller();
    std::unique_ptr<Graphics::TBitmap> off_ = QvTest::Picture({"b"});
    std::unique_ptr<Graphics::TBitmap> on_ = QvTest::Picture({"R"});
};

TEST_F(LedStripMemory, ATextChangeSucceedsWhereTheNewStripAloneFits)
{
    QV_SKIP_WITHOUT_ADDRESS_LIMIT();
    ASSERT_EQ(board_.GetScrollBitmap()->GetWidth(), 600000);
    const TBoundedRun run = ChangeTextWithRoom(std::uint64_t{200} << 20);
    EXPECT_EQ(run.Ending, TBoundedRun::Finished) << run.Message;
}

TEST_F(LedStripMemory, WhereNotEvenTheNewStripFitsTheOldValuesStayAndTheUnlitGridShows)
{
    QV_SKIP_WITHOUT_ADDRESS_LIMIT();
    const TBoundedRun run = ChangeTextWithRoom(std::uint64_t{100} << 20);
    EXPECT_EQ(run.Ending, TBoundedRun::Raised);
    EXPECT_EQ(run.Message.rfind("Not enough resources for a bitmap of 1200000 x 64 pixels", 0), 0) << run.Message;
}

// The window is resized before its strip is rebuilt; a budget that holds the new window but not
// the new strip keeps the old strip, shown centred in the new height on Color.
TEST(LedResizeWithoutRebuild, ShowsTheOldRowsCentredOnColor)
{
    QvTest::TScrollerOnForm onForm;
    TLedScroller& board = onForm.Scroller();
    board.UseFont = false;
    board.SetColor(Green);
    auto off = QvTest::Picture({"b"});
    auto on = QvTest::Picture({"R"});
    board.SetImageLedOff(off.get());
    board.SetImageLedOn(on.get());
    board.SetBounds(0, 0, 8, 8);
    board.SetBottomEdge(0);
    board.SetRightEdge(0);
    board.SetText("8");
    for (int position = 0; Shown(board).find('R') == std::string::npos; ++position) board.SetPosition(position);
    const std::string before = Shown(board);
    const int stripWidth = board.GetScrollBitmap()->GetWidth();
    std::exception_ptr reported;
    Forms::Application->OnException = [&](std::exception_ptr error) { reported = error; };
    {
        const Graphics::TPixelBudget budget(4 * (8 * 12 + stripWidth * 12 - 1));
        board.SetHeight(12);
    }
    Forms::Application->OnException = nullptr;
    EXPECT_TRUE(reported);
    EXPECT_EQ(board.GetScrollBitmap()->GetHeight(), 8);
    EXPECT_EQ(Shown(board), Rows(2, "gggggggg") + before + Rows(2, "gggggggg"));
}

}  // namespace
