/*
 * Exercises the window message queue from the thread the tests run on: posting, sending, merged
 * paints, purging, waits, thread checks, surfaces and the backend. Each TWindow ties a handle to a
 * TRecorder, which keeps what is dispatched to it, while Drain takes messages off the queue
 * undispatched so that their order can be compared as TDelivered lists. The queue outlives a
 * single test, so the fixture empties it beforehand and expects nothing pending afterwards.
 */
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <quorventa/Forms.hpp>
#include <quorventa/Windows.hpp>

namespace {

using Messages::TMessage;
using testing::HasSubstr;
using testing::ThrowsMessage;

constexpr std::uint32_t CM_PING = Messages::WM_USER + 7;
constexpr std::uint32_t CM_PONG = Messages::WM_USER + 8;

// A message target that keeps what reaches it, and on which thread.
class TRecorder : public System::TObject {
public:
    void Dispatch(void* message) override
    {
        const auto& received = *static_cast<TMessage*>(message);
        // Copied before the answer is written below, so the kept message shows Result as it
        // arrived.
        Received.push_back(received);
        Threads.push_back(std::this_thread::get_id());
        // Doubling WParam gives SendMessage an answer that only a reached target can produce: 21
        // comes back as 42.
        static_cast<TMessage*>(message)->Result = received.WParam * 2;
    }
    std::vector<TMessage> Received;
    std::vector<std::thread::id> Threads;
};

// A handle for a recorder, freed with the test.
class TWindow {
public:
    TWindow() : Handle(Windows::AllocateHWnd(&Target)) {}
    ~TWindow()
    {
        // A handle already freed is skipped, because DeallocateHWnd throws for what is not a
        // window and an exception leaving a destructor would end the process.
        if (Windows::IsWindow(Handle)) Windows::DeallocateHWnd(Handle);
    }
    // A copy would free the same handle a second time.
    TWindow(const TWindow&) = delete;
    TWindow& operator=(const TWindow&) = delete;

    // Must stay declared before Handle: members are constructed in this order, and Handle's
    // initialiser passes this object's address to AllocateHWnd.
    TRecorder Target;
    const Windows::HWND Handle;
};

// A message reduced to what the order tests compare; its parameters are left out.
struct TDelivered {
    Windows::HWND Window;
    std::uint32_t Msg;
    friend bool operator==(const TDelivered&, const TDelivered&) = default;
};

// Takes every queued message without dispatching it, in the order GetMessage gives them.
std::vector<TDelivered> Drain()
{
    // The time-out of 0 makes GetMessage come back empty once nothing is queued, which ends the
    // loop.
    std::vector<TDelivered> taken;
    while (const auto msg = Windows::GetMessage(0)) taken.push_back({msg->Window, msg->Message.Msg});
    return taken;
}

class WindowQueueTest : public testing::Test {
protected:
    void SetUp() override { Forms::Application->ProcessMessages(); }
    // Runs after the test body's windows are destroyed, so a count above zero also means that a
    // message outlived its window.
    void TearDown() override { EXPECT_EQ(Windows::PendingMessageCount(), 0u); }
};

TEST_F(WindowQueueTest, PaintsAreCoalescedPerWindowAndComeAfterEveryOtherMessage)
{
    TWindow first, second;
    Windows::InvalidateWindow(first.Handle);
    Windows::PostMessage(first.Handle, CM_PING);
    Windows::InvalidateWindow(second.Handle);
    Windows::InvalidateWindow(first.Handle);
    Windows::PostMessage(second.Handle, CM_PONG);
    Windows::InvalidateWindow(first.Handle);
    // Two posts and one paint for each window: the three invalidations of the first window count
    // once.
    EXPECT_EQ(Windows::PendingMessageCount(), 4u);

    // Both posts overtake the paint asked for before them. The paints keep the order of the first
    // requests, so the first window stays ahead although it was also invalidated last.
    EXPECT_EQ(Drain(), (std::vector<TDelivered>{{first.Handle, CM_PING},
                                                {second.Handle, CM_PONG},
                                                {first.Handle, Messages::WM_PAINT},
                                                {second.Handle, Messages::WM_PAINT}}));
    // Taken, the paint may be asked for again.
    Windows::InvalidateWindow(first.Handle);
    EXPECT_EQ(Drain(), (std::vector<TDelivered>{{first.Handle, Messages::WM_PAINT}}));
}

TEST_F(WindowQueueTest, PostedMessagesReachTheTargetWithTheirParametersAndSendAnswersAtOnce)
{
    TWindow window;
    Windows::PostMessage(window.Handle, CM_PING, 3, -4);
    // Posting only queues; the recorder sees the message when ProcessMessages runs below.
    EXPECT_TRUE(window.Target.Received.empty());
    // Sending dispatches inside the call and so overtakes the waiting post, which is why CM_PONG
    // is recorded at index 0 and CM_PING at index 1.
    EXPECT_EQ(Windows::SendMessage(window.Handle, CM_PONG, 21), 42);
    ASSERT_EQ(window.Target.Received.size(), 1u);
    EXPECT_EQ(window.Target.Received[0].Msg, CM_PONG);

    Forms::Application->ProcessMessages();
    ASSERT_EQ(window.Target.Received.size(), 2u);
    EXPECT_EQ(window.Target.Received[1].Msg, CM_PING);
    EXPECT_EQ(window.Target.Received[1].WParam, 3);
    EXPECT_EQ(window.Target.Received[1].LParam, -4);
}

TEST_F(WindowQueueTest, AFreedWindowLosesItsQueuedMessagesAndTakesNoMore)
{
    // Outlives the inner scope, so its message shows that freeing one window leaves another's
    // queue entries alone.
    TWindow kept;
    Windows::HWND freed;
    {
        TWindow window;
        freed = window.Handle;
        Windows::PostMessage(freed, CM_PING);
        Windows::InvalidateWindow(freed);
        Windows::PostMessage(kept.Handle, CM_PONG);
    }
    EXPECT_FALSE(Windows::IsWindow(freed));
    EXPECT_FALSE(Windows::PostMessage(freed, CM_PING));
    Windows::InvalidateWindow(freed);
    // A live recorder would answer 2 for a WParam of 1, so 0 shows that none was reached.
    EXPECT_EQ(Windows::SendMessage(freed, CM_PING, 1), 0);
    EXPECT_EQ(Drain(), (std::vector<TDelivered>{{kept.Handle, CM_PONG}}));
}

TEST_F(WindowQueueTest, AMessageTakenBeforeItsWindowIsFreedIsDroppedAtDispatch)
{
    // On the heap so that the window can be destroyed in the middle of the test.
    auto window = std::make_unique<TWindow>();
    Windows::PostMessage(window->Handle, CM_PING);
    // The message is off the queue from here on, so freeing the window cannot remove it there;
    // only a check at dispatch can stop it.
    const auto msg = Windows::GetMessage(0);
    ASSERT_TRUE(msg);
    window.reset();
    Windows::DispatchMessage(*msg);  // would touch the freed recorder
}

TEST_F(WindowQueueTest, PurgeDropsOneNumberOrEverythingOfOneWindow)
{
    TWindow window, other;
    Windows::PostMessage(window.Handle, CM_PING);
    Windows::PostMessage(window.Handle, CM_PONG);
    Windows::PostMessage(other.Handle, CM_PING);
    Windows::InvalidateWindow(window.Handle);
    Windows::PurgeMessages(window.Handle, CM_PING);
    // Of four entries only this window's CM_PING is gone; the other window's message with the same
    // number stays.
    EXPECT_EQ(Windows::PendingMessageCount(), 3u);
    // Without a number the purge takes the posted CM_PONG and the pending paint alike.
    Windows::PurgeMessages(window.Handle);
    EXPECT_EQ(Drain(), (std::vector<TDelivered>{{other.Handle, CM_PING}}));
}

TEST_F(WindowQueueTest, UpdateRunsAPendingPaintNowAndOnlyThen)
{
    TWindow window;
    // Nothing has been invalidated yet, so no paint may be made up.
    Windows::UpdateWindow(window.Handle);
    EXPECT_TRUE(window.Target.Received.empty());
    Windows::InvalidateWindow(window.Handle);
    Windows::UpdateWindow(window.Handle);
    ASSERT_EQ(window.Target.Received.size(), 1u);
    EXPECT_EQ(window.Target.Received[0].Msg, Messages::WM_PAINT);
    // The paint run by UpdateWindow has left the queue and will not come a second time.
    EXPECT_EQ(Windows::PendingMessageCount(), 0u);
}

TEST_F(WindowQueueTest, AWaitWithNothingQueuedLastsAtLeastItsTimeOut)
{
    const auto start = std::chrono::steady_clock::now();
    // Needs the empty queue that SetUp leaves, since a waiting message would end the wait early.
    EXPECT_FALSE(Windows::GetMessage(30));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
}

TEST_F(WindowQueueTest, AWakeFromAnotherThreadEndsAWaitWithoutLimit)
{
    // The thread may run before GetMessage starts to wait, so the wake has to be remembered until
    // then; a lost one would leave this test hanging.
    std::thread waker([] { Windows::WakeMessageQueue(); });
    EXPECT_FALSE(Windows::GetMessage(Windows::INFINITE));
    waker.join();
}

TEST_F(WindowQueueTest, MessagesPostedFromOtherThreadsRunOnTheUIThreadInTheirOrder)
{
    TWindow window;
    constexpr int Threads = 4;
    constexpr int Posts = 200;
    std::vector<std::thread> posters;
    for (int t = 0; t < Threads; ++t)
        posters.emplace_back([&, t] {
            // WParam carries the poster's running number and LParam the poster itself, so the
            // order can be checked for each thread. A failed ASSERT_TRUE returns from the lambda
            // only and ends that one poster.
            for (int i = 0; i < Posts; ++i) ASSERT_TRUE(Windows::PostMessage(window.Handle, CM_PING, i, t));
        });
    // Turns a lost message into a failed size check instead of an endless loop.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (window.Target.Received.size() < Threads * Posts && std::chrono::steady_clock::now() < deadline)
        Forms::Application->HandleMessage(100);
    // Joined before the next ASSERT, which may return early: destroying a thread that is still
    // joinable would terminate the process.
    for (std::thread& poster : posters) poster.join();

    ASSERT_EQ(window.Target.Received.size(), static_cast<std::size_t>(Threads * Posts));
    // The number expected next from each poster. Posts of different threads may interleave freely,
    // but those with LParam 2, say, must read 0, 1, 2 and so on up to 199.
    std::vector<std::intptr_t> next(Threads, 0);
    for (std::size_t i = 0; i < window.Target.Received.size(); ++i) {
        const TMessage& msg = window.Target.Received[i];
        EXPECT_EQ(window.Target.Threads[i], std::this_thread::get_id());
        EXPECT_EQ(msg.WParam, next[static_cast<std::size_t>(msg.LParam)]++);
    }
}

TEST_F(WindowQueueTest, TheUIThreadsOwnCallsRefuseOtherThreadsNamingThemselves)
{
    TWindow window;
    std::thread other([&] {
        // The matcher catches the exception on this thread, where an uncaught one would end the
        // process.
        EXPECT_THAT([&] { Windows::AllocateHWnd(&window.Target); },
                    ThrowsMessage<Sysutils::EInvalidOperation>(HasSubstr("AllocateHWnd")));
        EXPECT_THAT([&] { Windows::SendMessage(window.Handle, CM_PING); },
                    ThrowsMessage<Sysutils::EInvalidOperation>(HasSubstr("SendMessage")));
        EXPECT_THAT([&] { Windows::DeallocateHWnd(window.Handle); },
                    ThrowsMessage<Sysutils::EInvalidOperation>(HasSubstr("DeallocateHWnd")));
    });
    // Joining first means the recorder is no longer in use by the other thread when it is read
    // below.
    other.join();
    EXPECT_TRUE(Windows::IsWindow(window.Handle));
    EXPECT_TRUE(window.Target.Received.empty());
}

TEST_F(WindowQueueTest, BadHandlesAndSecondSurfacesAreRefused)
{
    EXPECT_THAT([] { Windows::DeallocateHWnd(0); },
                ThrowsMessage<Sysutils::EInvalidOperation>(HasSubstr("window 0 is not a window")));
    TWindow window;
    EXPECT_EQ(Windows::GetSurface(window.Handle), nullptr);
    Windows::TWindowSurface* surface = Windows::CreateSurface(window.Handle, true);
    ASSERT_NE(surface, nullptr);
    // The window hands back the very surface that was created for it, not another one.
    EXPECT_EQ(Windows::GetSurface(window.Handle), surface);
    EXPECT_THAT([&] { Windows::CreateSurface(window.Handle, true); },
                ThrowsMessage<Sysutils::EInvalidOperation>(HasSubstr("already has a surface")));
}

TEST_F(WindowQueueTest, TheOffscreenSurfaceKeepsItsPixelsInMemoryAtItsSize)
{
    EXPECT_STREQ(Windows::GetWindowBackend().Name(), "offscreen");
    TWindow window;
    Windows::TWindowSurface* surface = Windows::CreateSurface(window.Handle, false);
    // A new surface has no pixels until Resize, so no row may be touched before that.
    EXPECT_EQ(surface->Pixels().Width, 0);
    surface->Resize(3, 2);
    // The last pixel of a 3 by 2 surface: rows run from 0 to 1 and columns from 0 to 2.
    surface->Pixels().Row(1)[2] = 0x123456;
    const Graphics::TPixelBuffer pixels = surface->Pixels();
    EXPECT_EQ(pixels.Width, 3);
    EXPECT_EQ(pixels.Height, 2);
    EXPECT_EQ(pixels.Row(1)[2], 0x123456u);
    // A pixel nobody wrote is white after Resize.
    EXPECT_EQ(pixels.Row(0)[0], 0xFFFFFFu);
}

// Only offered to SetWindowBackend, which refuses it, so its null surface is never asked for.
class TUnusedBackend : public Windows::TWindowBackend {
public:
    const char* Name() const override { return "unused"; }
    std::unique_ptr<Windows::TWindowSurface> CreateSurface(Windows::HWND, bool) override { return nullptr; }
};

TEST_F(WindowQueueTest, TheBackendCannotChangeUnderWindowsThatHaveSurfaces)
{
    TWindow window;
    // The surface is what holds the backend in place; the error below counts windows that have
    // one.
    Windows::CreateSurface(window.Handle, true);
    EXPECT_THAT([] { Windows::SetWindowBackend(std::make_unique<TUnusedBackend>()); },
                ThrowsMessage<Sysutils::EInvalidOperation>(
                    HasSubstr("surfaces of backend 'offscreen' are still in use by 1 window")));
    // The surface is still in use here, yet the message is about the missing backend, so null is
    // reported ahead of surfaces in use.
    EXPECT_THAT([] { Windows::SetWindowBackend(nullptr); },
                ThrowsMessage<Sysutils::EInvalidOperation>(HasSubstr("needs a backend")));
    EXPECT_STREQ(Windows::GetWindowBackend().Name(), "offscreen");
}

}  // namespace
