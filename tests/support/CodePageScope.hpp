#pragma once
// A test's own ANSI code page, the process's previous one back when the scope ends.
#include <quorventa/System.hpp>

namespace QvTest {

class TCodePageScope {
public:
    explicit TCodePageScope(int codePage) : previous_(System::GetAnsiCodePage()) { System::SetAnsiCodePage(codePage); }
    TCodePageScope(const TCodePageScope&) = delete;
    TCodePageScope& operator=(const TCodePageScope&) = delete;
    ~TCodePageScope() { System::SetAnsiCodePage(previous_); }

private:
    int previous_;
};

}  // namespace QvTest
