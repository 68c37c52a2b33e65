// A form file asking for more pictures than the budget allows is refused before their memory is
// taken, as the process's peak memory shows.
#include <sys/resource.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <quorventa/Streaming.hpp>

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

}  // namespace
