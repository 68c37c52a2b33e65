/*
 * Takes Classes::TThread through starting, suspending, resuming, terminating, failing and waiting
 * for itself, with small thread classes that record what happened. TSteppedThread stops inside
 * each pass: it sets entered, waits for leave, then sets left, so a test knows where the loop
 * stands before it acts. The derived destructors wait for the thread themselves, because Execute
 * uses members that are gone once the base destructor runs.
 */
#include <atomic>
#include <chrono>
#include <stdexcept>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <quorventa/Classes.hpp>
#include <quorventa/Syncobjs.hpp>

namespace {

using Syncobjs::TEvent;
using Syncobjs::wrSignaled;
using Syncobjs::wrTimeout;

constexpr std::uint32_t LongMs = 10000;
// Long enough for a thread that was released by mistake to show it, even under a sanitizer.
constexpr std::uint32_t SettleMs = 200;

// A loop that reports each pass and waits for leave to finish it, so the test knows where it is.
class TSteppedThread : public Classes::TThread {
public:
    TSteppedThread() : TThread(true) {}
    ~TSteppedThread() override
    {
        // Terminate comes first, so that a pass released by leave finds the flag set and the loop
        // ends. In the other order the thread could begin another pass and sit in its wait.
        Terminate();
        leave.SetEvent();
        WaitFor();
    }

    TEvent entered{nullptr, false, false, "entered"};
    // Resets automatically: one set ends one pass, and a set made early is kept for the next wait.
    TEvent leave{nullptr, false, false, "leave"};
    TEvent left{nullptr, false, false, "left"};
    std::atomic<int> passes{0};

protected:
    void Execute() override
    {
        while (!Terminated()) {
            // The only place where a suspend takes hold; a pass already begun runs to its end.
            WaitWhileSuspended();
            // Terminate also ends the pause, so the flag is tested again; otherwise one more pass
            // would be counted.
            if (Terminated()) break;
            ++passes;
            entered.SetEvent();
            leave.WaitFor(LongMs);
            left.SetEvent();
        }
    }
};

TEST(ThreadTest, NeverStartedThreadIsDestroyedWithoutRunning)
{
    auto thread = std::make_unique<TSteppedThread>();
    EXPECT_FALSE(thread->GetStarted());
    EXPECT_TRUE(thread->GetSuspended());
    // With no run to wait for, this returns 0 at once, and the destructor's own wait relies on the
    // same.
    EXPECT_EQ(thread->WaitFor(), 0);
    thread.reset();
}

TEST(ThreadTest, TerminatedBeforeTheFirstResumeEndsAtItsFirstTest)
{
    TSteppedThread thread;
    thread.Terminate();
    thread.Resume();
    thread.WaitFor();
    EXPECT_TRUE(thread.GetStarted());
    EXPECT_TRUE(thread.GetFinished());
    // Execute was entered, but its loop condition failed at the first test.
    EXPECT_EQ(thread.passes, 0);
}

TEST(ThreadTest, SuspendWaitsForTheLoopToReachItsWait)
{
    TSteppedThread thread;
    thread.Resume();
    ASSERT_EQ(thread.entered.WaitFor(LongMs), wrSignaled);
    // Returns while the thread is still inside its pass, waiting for leave; GetSuspended reports
    // the request, not a halted thread.
    thread.Suspend();
    EXPECT_TRUE(thread.GetSuspended());
    thread.leave.SetEvent();
    // The pass under way completes; the next one does not begin.
    EXPECT_EQ(thread.left.WaitFor(LongMs), wrSignaled);
    EXPECT_EQ(thread.entered.WaitFor(SettleMs), wrTimeout);
    EXPECT_EQ(thread.passes, 1);
    thread.Resume();
    EXPECT_EQ(thread.entered.WaitFor(LongMs), wrSignaled);
    EXPECT_EQ(thread.passes, 2);
}

TEST(ThreadTest, OneResumeEndsAnyNumberOfSuspends)
{
    TSteppedThread thread;
    thread.Suspend();
    thread.Suspend();
    // Suspends are not counted: the suspended creation and both calls above end with this one
    // Resume.
    thread.Resume();
    EXPECT_FALSE(thread.GetSuspended());
    ASSERT_EQ(thread.entered.WaitFor(LongMs), wrSignaled);
    thread.Suspend();
    thread.Suspend();
    thread.leave.SetEvent();
    EXPECT_EQ(thread.entered.WaitFor(SettleMs), wrTimeout);
    thread.Resume();
    EXPECT_EQ(thread.entered.WaitFor(LongMs), wrSignaled);
}

TEST(ThreadTest, TerminateEndsAPause)
{
    TSteppedThread thread;
    thread.Resume();
    ASSERT_EQ(thread.entered.WaitFor(LongMs), wrSignaled);
    thread.Suspend();
    thread.leave.SetEvent();
    // The timeout shows that the first pass is over and the loop is now in its pause.
    ASSERT_EQ(thread.entered.WaitFor(SettleMs), wrTimeout);
    const auto start = std::chrono::steady_clock::now();
    thread.Terminate();
    thread.WaitFor();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(LongMs / 2));
    EXPECT_EQ(thread.passes, 1);
}

class TFailingThread : public Classes::TThread {
public:
    TFailingThread() : TThread(true) {}
    ~TFailingThread() override { WaitFor(); }
    std::atomic<bool> terminateRan{false};

protected:
    void Execute() override { throw Sysutils::EConvertError("step failed"); }
    void DoTerminate() override { terminateRan = true; }
};

TEST(ThreadTest, ExceptionInExecuteIsKeptAndEndsTheThread)
{
    TFailingThread thread;
    thread.Resume();
    thread.WaitFor();
    EXPECT_TRUE(thread.GetFinished());
    EXPECT_TRUE(thread.terminateRan);
    // Must be an ASSERT, since rethrowing a null exception pointer is undefined.
    ASSERT_TRUE(thread.GetFatalException());
    EXPECT_THAT([&] { std::rethrow_exception(thread.GetFatalException()); },
                testing::ThrowsMessage<Sysutils::EConvertError>("step failed"));
}

// Created not suspended: it starts as its own constructor ends, and waits for itself once.
class TSelfWaitingThread : public Classes::TThread {
public:
    // Started in the constructor body, when refused is already initialised and Execute resolves to
    // this class.
    TSelfWaitingThread() : TThread(false) { Start(); }
    ~TSelfWaitingThread() override { WaitFor(); }
    std::atomic<bool> refused{false};

protected:
    void Execute() override
    {
        try {
            // A thread waiting for its own end would block forever, so the call throws. Catching
            // it here lets Execute go on to set its return value.
            WaitFor();
        } catch (const Sysutils::EThread&) {
            refused = true;
        }
        SetReturnValue(42);
    }
};

TEST(ThreadTest, NotSuspendedThreadRunsWithoutResumeAndCannotWaitForItself)
{
    TSelfWaitingThread thread;
    EXPECT_FALSE(thread.GetSuspended());
    EXPECT_EQ(thread.WaitFor(), 42);
    EXPECT_TRUE(thread.refused);
    // Waiting again on a finished thread gives the same value.
    EXPECT_EQ(thread.WaitFor(), 42);
}

}  // namespace
