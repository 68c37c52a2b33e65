#include "QuorventaCommand.hpp"

#include <gtest/gtest.h>

namespace QvTest {

TProgramRun RunQuorventa(const std::vector<std::string>& arguments, const std::string& input)
{
    return RunProgram(QV_QUORVENTA_COMMAND, arguments, "", input);
}

void RenderOk(const std::vector<std::string>& args)
{
    const TProgramRun result = RunQuorventa(Args({"render"}, args));
    ASSERT_EQ(result.ExitCode, 0) << result.Errors;
    EXPECT_EQ(result.Errors, "");
}

std::vector<std::string> Args(std::vector<std::string> args, const std::vector<std::string>& more)
{
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

}  // namespace QvTest
