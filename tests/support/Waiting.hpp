#pragma once
// Waiting with generous patience (20 s) for what programs, threads and displays do in their own
// time; tests bound by it, never by exact sleeps.
#include <functional>

namespace QvTest {

// Looks every 50 ms; false if the condition still fails at the limit.
bool Eventually(const std::function<bool()>& condition);
// The same on the UI thread, which runs its messages, and a display's events, between looks.
bool RunMessagesUntil(const std::function<bool()>& condition);

}  // namespace QvTest
