// The Win32 backend's own tests, which need windows of the desktop system, run in the win32
// build's platform tests under wine on a private X server (the win32 suite itself has no display
// and skips them).
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "Win32Build.hpp"
#include "WineDesktop.hpp"

namespace QvTest {

namespace {

TEST(Win32BackendUnderWine, ItsTestsPassInRealWindows)
{
    QV_SKIP_WITHOUT_WIN32_FILE("platform_tests.exe");
    const TWineDesktop desktop;
    QV_SKIP_WITHOUT_WINE_DESKTOP(desktop);
    const TProgramRun run =
        desktop.Run("platform_tests.exe", {"--gtest_filter=Win32BackendTest.*"}, std::chrono::seconds(240));
    EXPECT_EQ(run.ExitCode, 0) << run.Output << run.Errors;
    EXPECT_NE(run.Output.find("[       OK ] Win32BackendTest."), std::string::npos) << run.Output << run.Errors;
    EXPECT_EQ(run.Output.find("[  SKIPPED ]"), std::string::npos) << run.Output;
    EXPECT_EQ(run.Output.find("[  FAILED  ]"), std::string::npos) << run.Output;
}

}  // namespace

}  // namespace QvTest
