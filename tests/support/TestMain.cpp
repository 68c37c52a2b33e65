// Brings the platform's units up on the main thread, which becomes the UI thread, as an
// application's start-up would, and takes them down after the tests.
#include <gtest/gtest.h>

#include "PlatformUnits.hpp"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    QvTest::TPlatformUnits units;
    return RUN_ALL_TESTS();
}
