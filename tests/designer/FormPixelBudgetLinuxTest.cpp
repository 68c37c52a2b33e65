// A form file, or a designer's commands, asking for more pictures than the budget allows are
// refused before their memory is taken, as the process's peak memory shows.
#include <sys/resource.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <quorventa/Streaming.hpp>

#include "AddressLimit.hpp"
#include "DesignerFixtures.hpp"

namespace {

using FormPixelBudget = QvTest::TDesignerTest;

// 144 bytes asking for a 16000 x 16000 form holding a scrolling 16000 x 8000 board: well over
// 2 GB of windows and strip, each size inside the bitmap limits.
TEST_F(FormPixelBudget, AFormAskingForMorePicturesThanTheBudgetStopsBeforeTakingThem)
{
    designer_.NewForm();
    Forms::TForm* const open = designer_.GetForm();
    const std::string file = QV_SOURCE_DIR "/fuzz/findings/form_text-out-of-memory.txt";
    try {
        designer_.Open(file);
        ADD_FAILURE() << "no error";
    } catch (const Sysutils::EReadError& error) {
        EXPECT_THAT(error.Message(), testing::StartsWith(file + ": line "));
        EXPECT_THAT(error.Message(), testing::HasSubstr("would pass the 1073741824 bytes of pictures allowed"));
    }
    EXPECT_EQ(designer_.GetForm(), open);
    // The thread sanitizer keeps four bytes of shadow for every byte the program touches.
#ifdef __SANITIZE_THREAD__
    constexpr std::uint64_t TouchedPerByte = 5;
#else
    constexpr std::uint64_t TouchedPerByte = 1;
#endif
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    EXPECT_LT(static_cast<std::uint64_t>(usage.ru_maxrss) * 1024,
              TouchedPerByte * (Forms::MaxFormPixelBytes + (std::uint64_t{512} << 20)));
}

// A form of 8000 x 8000 takes 256 MB for its window, a board of 8000 x 4000 as much for its window
// and strip: six forms made one after the other fit only when each gives its pixels back, and
// boards stop at the budget, all within an address space that holds one budget's worth.
TEST_F(FormPixelBudget, EveryPictureADesignerMakesIsCountedAndFreedOnesAreGivenBack)
{
    QV_SKIP_WITHOUT_ADDRESS_LIMIT();
    const QvTest::TBoundedRun run = QvTest::RunWithAddressRoom(std::uint64_t{1536} << 20, [&] {
        for (int round = 0; round < 6; ++round) {
            designer_.NewForm();
            designer_.SetProperty("Form1.Width", "8000");
            designer_.SetProperty("Form1.Height", "8000");
        }
        for (int board = 1; board <= 6; ++board) {
            const std::string name = designer_.Add("TLedScroller")->GetName().str();
            designer_.SetProperty(name + ".Width", "8000");
            designer_.SetProperty(name + ".Height", "4000");
        }
    });
    EXPECT_EQ(run.Ending, QvTest::TBoundedRun::Raised);
    EXPECT_THAT(run.Message, testing::HasSubstr("Cannot set Height to 4000: A bitmap of 8000 x 4000 pixels would "
                                                "pass the 1073741824 bytes of pictures allowed"));
}

}  // namespace
