/*
 * Starts the quorventa program for the tests. Argument lists are joined by Args and handed to
 * RunProgram, and the result goes back to the test or is checked on the spot.
 */
#include "QuorventaCommand.hpp"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace QvTest {

TProgramRun RunQuorventa(const std::vector<std::string>& arguments, const std::string& input)
{
    return RunProgram(QV_QUORVENTA_COMMAND, arguments, "", input);
}

void RenderOk(const std::vector<std::string>& args)
{
    const TProgramRun result = RunQuorventa(Args({"render"}, args));
    // A failed assertion only leaves this function; the calling test goes on.
    ASSERT_EQ(result.ExitCode, 0) << result.Errors;
    EXPECT_EQ(result.Errors, "");
}

std::vector<std::string> Args(std::vector<std::string> args, const std::vector<std::string>& more)
{
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

std::vector<std::string> SlowGif(const std::string& out)
{
    // 120 times ten digits make a text of 1200 characters.
    std::string text;
    for (int i = 0; i < 120; ++i) text += "0123456789";
    return {"render", "--dot-font", "--led-size", "3", "--width", "400", "--out", out, text};
}

bool TemporaryAppears(const TScratchFolder& folder)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (std::chrono::steady_clock::now() < deadline) {
        // The first entry may be there from the start, so only a second one counts.
        if (folder.Entries().size() > 1) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

}  // namespace QvTest
