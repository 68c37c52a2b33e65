#pragma once
// The win32 build that the Linux suite's tests of the PE build read and run under wine: the folder
// the CMake variable QV_WIN32_BUILD_DIR names (build-win32 beside the sources unless set). Those
// tests skip, never fail, while that build or the file they need is missing.
#include <string>

namespace QvTest {

// A file of the win32 build's programs and modules, by its name ("quorventa.bpl").
std::string Win32BuildFile(const std::string& name);
// Empty when the win32 build holds the file (the build itself for an empty name), else why not; a
// missing build has the same words in every test, so the suite's summary counts them as one.
std::string Win32BuildLacks(const std::string& name = "");

// In a test body or SetUp: skips the test, with the reason, when the win32 build lacks the file.
#define QV_SKIP_WITHOUT_WIN32_FILE(name)                                                                          \
    do {                                                                                                          \
        if (const std::string lacking = QvTest::Win32BuildLacks(name); !lacking.empty()) GTEST_SKIP() << lacking; \
    } while (false)

}  // namespace QvTest
