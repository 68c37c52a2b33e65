// A thousand boards at once: on Linux only, as a 32-bit Win32 process has not the address space
// for a thousand threads with the default stack.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "LedFixtures.hpp"
#include "Waiting.hpp"

namespace {

using Ledscroller::TLedScroller;

// Every board is woken by its own handshake: a thousand run side by side at an interval of 0,
// each takes its steps, and all go at once without a step left behind.
TEST(LedScroll, AThousandBoardsScrollSideBySideAndGoAtOnce)
{
    constexpr int Boards = 1000;
    auto form = std::make_unique<Forms::TForm>(nullptr);
    form->SetBounds(0, 0, 20, 4);
    std::vector<TLedScroller*> boards;
    for (int i = 0; i < Boards; ++i) {
        auto* board = new TLedScroller(form.get());
        board->SetParent(form.get());
        board->UseFont = false;
        board->SetBounds(0, 0, 4, 2);
        board->SetScrolled(true);
        board->SetText("1");
        board->ScrollTimer = 0;
        boards.push_back(board);
    }
    for (TLedScroller* board : boards) board->SetActive(true);
    std::vector<bool> stepped(Boards, false);
    int left = Boards;
    EXPECT_TRUE(QvTest::RunMessagesUntil([&] {
        for (int i = 0; i < Boards; ++i)
            if (!stepped[i] && boards[i]->GetPosition() != 0) {
                stepped[i] = true;
                --left;
            }
        return left == 0;
    })) << left
        << " boards took no step";
    form.reset();
    EXPECT_EQ(Windows::PendingMessageCount(), 0u);
}

}  // namespace
