/*
 * Checks a condition repeatedly until it holds or 20 seconds have passed. Both waits share one
 * loop and differ in what happens between looks: a sleep, or a call that handles messages.
 */
#include "Waiting.hpp"

#include <chrono>
#include <thread>

#include <quorventa/Forms.hpp>

namespace QvTest {

namespace {

bool LookUntil(const std::function<bool()>& condition, const std::function<void()>& between)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        between();
    }
    // The condition may have come true during the last pause.
    return condition();
}

}  // namespace

bool Eventually(const std::function<bool()>& condition)
{
    return LookUntil(condition, [] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); });
}

bool RunMessagesUntil(const std::function<bool()>& condition)
{
    return LookUntil(condition, [] { Forms::Application->HandleMessage(50); });
}

}  // namespace QvTest
