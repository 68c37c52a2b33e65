/*
 * Checks how TEvent signals, resets and times out, and that TCriticalSection admits its holder
 * again while keeping another thread out. A wait of zero milliseconds serves to read an event's
 * state, but on an automatic-reset event a successful read also takes the signal. Threaded cases
 * join their helpers before the events those helpers use go out of scope.
 */
#include <array>
#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include <quorventa/Syncobjs.hpp>
#include <quorventa/Windows.hpp>

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;
using Syncobjs::TEvent;
using Syncobjs::TWaitResult;
using Syncobjs::wrSignaled;
using Syncobjs::wrTimeout;

// Bound for waits that should succeed: a lost signal then fails the test instead of hanging it.
constexpr std::uint32_t LongMs = 20000;
// Long enough for a waiter that was released by mistake to show it, even under a sanitizer.
constexpr std::uint32_t SettleMs = 200;

TEST(EventTest, TimeoutComesAfterAtLeastTheInterval)
{
    TEvent event(nullptr, false, false, "");
    for (const std::uint32_t interval : {0u, 1u, 50u}) {
        const auto start = steady_clock::now();
        EXPECT_EQ(event.WaitFor(interval), wrTimeout);
        const auto elapsed = steady_clock::now() - start;
        EXPECT_GE(elapsed, milliseconds(interval));
        // The lower bound is strict; the upper one leaves five seconds for a slow or busy machine.
        EXPECT_LT(elapsed, milliseconds(interval + 5000));
    }
}

TEST(EventTest, SignalFromAnotherThreadEndsTheWaitAtOnce)
{
    for (const std::uint32_t timeout : {LongMs, Windows::INFINITE}) {
        TEvent event(nullptr, false, false, "");
        const auto start = steady_clock::now();
        // The signal may come before or after the wait begins. Both orders must work, because the
        // event stays set until a wait takes it.
        std::thread signaller([&] { event.SetEvent(); });
        EXPECT_EQ(event.WaitFor(timeout), wrSignaled);
        EXPECT_LT(steady_clock::now() - start, milliseconds(LongMs / 4));
        signaller.join();
    }
}

TEST(EventTest, InitialStateAndResetMode)
{
    struct Case {
        bool manualReset;
        bool initialState;
        TWaitResult first, second;
    };
    // With automatic reset the first successful wait takes the signal, so the second times out;
    // with manual reset both succeed.
    const Case cases[] = {
        {false, true, wrSignaled, wrTimeout},
        {true, true, wrSignaled, wrSignaled},
        {false, false, wrTimeout, wrTimeout},
        {true, false, wrTimeout, wrTimeout},
    };
    for (const Case& c : cases) {
        TEvent event(nullptr, c.manualReset, c.initialState, "");
        EXPECT_EQ(event.WaitFor(0), c.first);
        EXPECT_EQ(event.WaitFor(0), c.second);
        event.SetEvent();
        // Whatever state the row left behind, a set followed by a reset must leave nothing to wait
        // for.
        event.ResetEvent();
        EXPECT_EQ(event.WaitFor(0), wrTimeout);
    }
}

// Two threads wait on one event; each reports through returned when its wait is over.
struct TTwoWaiters {
    explicit TTwoWaiters(TEvent& event)
    {
        for (std::size_t i = 0; i < threads.size(); ++i)
            threads[i] = std::thread([this, &event, i] {
                // Each thread writes only its own slot, and the tests read the slots after Join,
                // so the array needs no lock.
                results[i] = event.WaitFor(LongMs);
                // Counted before the report, so whoever is woken by returned already sees this
                // thread in the count.
                ++returnedCount;
                returned.SetEvent();
            });
    }
    ~TTwoWaiters()
    {
        // Join may have run already, or a failed ASSERT may have skipped it. Destroying a
        // std::thread that is still joinable would terminate the process.
        for (std::thread& thread : threads)
            if (thread.joinable()) thread.join();
    }
    void Join()
    {
        for (std::thread& thread : threads) thread.join();
    }

    // Resets automatically, so two reports with no wait between them merge into one; returnedCount
    // keeps the true number.
    TEvent returned{nullptr, false, false, ""};
    std::atomic<int> returnedCount{0};
    std::array<TWaitResult, 2> results{wrTimeout, wrTimeout};
    std::array<std::thread, 2> threads;
};

TEST(EventTest, AutomaticResetReleasesExactlyOneWait)
{
    TEvent event(nullptr, false, false, "");
    TTwoWaiters waiters(event);
    event.SetEvent();
    ASSERT_EQ(waiters.returned.WaitFor(LongMs), wrSignaled);
    EXPECT_EQ(waiters.returned.WaitFor(SettleMs), wrTimeout);
    EXPECT_EQ(waiters.returnedCount, 1);
    // Frees the waiter still blocked; otherwise Join would last until its wait timed out.
    event.SetEvent();
    waiters.Join();
    EXPECT_EQ(waiters.results[0], wrSignaled);
    EXPECT_EQ(waiters.results[1], wrSignaled);
    EXPECT_EQ(event.WaitFor(0), wrTimeout);
}

TEST(EventTest, ManualResetReleasesEveryWaitAndStaysSet)
{
    TEvent event(nullptr, true, false, "");
    TTwoWaiters waiters(event);
    // A thread that starts waiting only after this call is released too, since the event stays
    // set.
    event.SetEvent();
    waiters.Join();
    EXPECT_EQ(waiters.results[0], wrSignaled);
    EXPECT_EQ(waiters.results[1], wrSignaled);
    EXPECT_EQ(event.WaitFor(0), wrSignaled);
}

TEST(EventTest, EventsOfOneNameShareNothing)
{
    TEvent first(nullptr, false, false, "TScrollerTimeOutEvent");
    TEvent second(nullptr, false, false, "TScrollerTimeOutEvent");
    EXPECT_EQ(second.GetName(), "TScrollerTimeOutEvent");
    std::thread waiter([&] { EXPECT_EQ(second.WaitFor(SettleMs), wrTimeout); });
    first.SetEvent();
    waiter.join();
    // The signal is still there: the waiter on the other event did not take it.
    EXPECT_EQ(first.WaitFor(0), wrSignaled);
}

TEST(CriticalSectionTest, HolderMayEnterAgainAndOthersWait)
{
    Syncobjs::TCriticalSection section;
    int counter = 0;
    const auto work = [&] {
        for (int i = 0; i < 1000; ++i) {
            section.Enter();
            // Entering twice requires leaving twice. The counter is a plain int, so the total of 2
            // x 1000 depends on the section alone.
            section.Enter();
            ++counter;
            section.Leave();
            section.Leave();
        }
    };
    std::thread other(work);
    work();
    other.join();
    EXPECT_EQ(counter, 2000);
}

}  // namespace
