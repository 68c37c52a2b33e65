// What a backend with a desktop of its own gets from the layer: its events handled on the UI thread
// while the queue waits, resizes and closes from the desktop, and the placement and titles of the
// windows it shows.
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <quorventa/Controls.hpp>
#include <quorventa/Forms.hpp>

#include <quorventa/OffscreenBackend.hpp>
#include "DesktopEvents.hpp"
#include "ReportedErrors.hpp"
#include "Waiting.hpp"

namespace {

using Classes::TRect;
using std::chrono::milliseconds;
using TClock = std::chrono::steady_clock;

// Installs a backend that plays a desktop and checks what passes between it and the forms. Raise
// queues a call from any thread and sends a notice; the waiting message queue sees the descriptor
// and has HandleEvents run the calls on the UI thread, where they send window messages. In the
// other direction, surfaces record the placements and captions they are given. The fixture
// installs the backend before a test and replaces it afterwards.
struct TPlacement {
    Windows::TWindowSurface* Parent = nullptr;
    TRect Bounds;
    bool Visible = false;
    friend bool operator==(const TPlacement&, const TPlacement&) = default;
};

// Keeps what the layer tells it of its window.
class TDesktopSurface final : public Offscreen::TOffscreenSurface {
public:
    void Place(Windows::TWindowSurface* parent, const TRect& bounds, bool visible) override
    {
        // Appended and not overwritten, so back() is the latest placement.
        Placements.push_back({parent, bounds, visible});
    }
    void SetCaption(const std::string& caption) override { Caption = caption; }

    std::vector<TPlacement> Placements;
    std::string Caption;
};

// A desktop whose events are calls queued by any thread and run by HandleEvents on the UI thread,
// which the desktop's notices wake.
class TDesktopBackend final : public Windows::TWindowBackend {
public:
    const char* Name() const override { return "desktop"; }
    std::unique_ptr<Windows::TWindowSurface> CreateSurface(Windows::HWND window, bool) override
    {
        auto surface = std::make_unique<TDesktopSurface>();
        // A plain pointer is kept because ownership goes to the caller. It is good only as long as
        // that surface lives, and the entry is not removed afterwards.
        Surfaces[window] = surface.get();
        return surface;
    }
    int EventDescriptor() const override { return notices_.Descriptor(); }
    void HandleEvents() override
    {
        // Drained before the queue is read: an event raised from now on sends a new notice.
        // Draining last could swallow the notice of an event that was not run.
        notices_.Drain();
        for (;;) {
            std::function<void()> event;
            {
                // The lock covers only the taking of one event. Running it under the lock would
                // deadlock as soon as the event called Raise.
                const std::lock_guard lock(mutex_);
                if (events_.empty()) return;
                event = std::move(events_.front());
                events_.pop_front();
            }
            // The event has already left the queue, so if it throws it is not run again, and those
            // behind it stay queued.
            event();
        }
    }

    // Thread-safe, as a display connection's incoming events are.
    void Raise(std::function<void()> event)
    {
        {
            const std::lock_guard lock(mutex_);
            events_.push_back(std::move(event));
        }
        // Notified after the push, so that the woken thread finds the event.
        notices_.Notify();
    }

    // Only the UI thread creates surfaces and reads this.
    std::map<Windows::HWND, TDesktopSurface*> Surfaces;

private:
    QvTest::TDesktopEvents notices_;
    std::mutex mutex_;
    std::deque<std::function<void()>> events_;
};

class TSizeRecorder : public Controls::TWinControl {
public:
    using TWinControl::TWinControl;
    void Dispatch(void* message) override
    {
        const auto& received = *static_cast<Messages::TMessage*>(message);
        if (received.Msg == Messages::WM_SIZE) {
            // Taken before the base class sees the message, so this is the size the control
            // already has when WM_SIZE arrives.
            Sizes.emplace_back(GetWidth(), GetHeight());
            Threads.push_back(std::this_thread::get_id());
        }
        TWinControl::Dispatch(message);
    }
    std::vector<std::pair<int, int>> Sizes;
    std::vector<std::thread::id> Threads;
};

// Every test runs with a desktop backend of its own; the others get one without events back.
class DesktopBackendTest : public testing::Test {
protected:
    DesktopBackendTest()
    {
        auto owned = std::make_unique<TDesktopBackend>();
        // The pointer is taken before the move, after which the layer owns the backend.
        backend = owned.get();
        Windows::SetWindowBackend(std::move(owned));
    }
    ~DesktopBackendTest() override
    {
        // Messages still waiting are handled while this backend is installed; the next line
        // replaces it, and the pointer must not be used after that.
        Forms::Application->ProcessMessages();
        Windows::SetWindowBackend(Offscreen::CreateBackend());
    }

    TDesktopSurface& SurfaceOf(const Controls::TWinControl& control)
    {
        // at throws for a window without a surface, where operator[] would add a null entry.
        return *backend->Surfaces.at(control.GetHandle());
    }

    TDesktopBackend* backend = nullptr;
};

TEST_F(DesktopBackendTest, ADesktopResizeFromItsEventsReachesTheFormAndItsClientAlignedChildOnTheUIThread)
{
    Forms::TForm form(nullptr);
    form.SetBounds(10, 20, 40, 30);
    TSizeRecorder child(nullptr);
    child.SetAlign(Controls::alClient);
    child.SetParent(&form);
    Forms::Application->ProcessMessages();
    // Setting up the form has already sized the child; clearing leaves only what the desktop's
    // resize causes.
    child.Sizes.clear();
    child.Threads.clear();

    const Windows::HWND handle = form.GetHandle();
    std::thread desktop([&] {
        // The pause lets the UI thread reach its wait, so that the event normally has to wake it.
        std::this_thread::sleep_for(milliseconds(20));
        backend->Raise([handle] {
            const TRect bounds = Classes::Rect(10, 20, 10 + 64, 20 + 48);
            // SendMessage returns only when the message is handled, so the address of the local
            // rectangle stays valid throughout.
            Windows::SendMessage(handle, Messages::WM_WINDOWPOSCHANGED, 0, reinterpret_cast<Windows::LPARAM>(&bounds));
        });
    });
    const bool resized = QvTest::RunMessagesUntil([&] { return !child.Sizes.empty(); });
    // Joined before the assertion, which may return early: destroying a thread that is still
    // joinable ends the process.
    desktop.join();
    ASSERT_TRUE(resized);
    EXPECT_EQ(form.GetBoundsRect(), Classes::Rect(10, 20, 74, 68));
    // One resize gives exactly one WM_SIZE, and the child fills the form's 64 by 48.
    EXPECT_EQ(child.Sizes, (std::vector<std::pair<int, int>>{{64, 48}}));
    EXPECT_EQ(child.Threads, std::vector<std::thread::id>{std::this_thread::get_id()});
    EXPECT_EQ(child.GetSurface()->Pixels().Width, 64);
}

TEST_F(DesktopBackendTest, AWaitOnTheDesktopEndsOnAPostAWakeUpOrItsTimeOut)
{
    class TCounter : public System::TObject {
    public:
        void Dispatch(void*) override { ++Count; }
        int Count = 0;
    } counter;
    const Windows::HWND handle = Windows::AllocateHWnd(&counter);

    std::thread poster([handle] {
        std::this_thread::sleep_for(milliseconds(20));
        Windows::PostMessage(handle, Messages::WM_USER);
    });
    // True means that a message was handled; the bare wake-up and the time-out below both give
    // false.
    EXPECT_TRUE(Forms::Application->HandleMessage(Windows::INFINITE));
    poster.join();
    EXPECT_EQ(counter.Count, 1);

    std::thread waker([] {
        std::this_thread::sleep_for(milliseconds(20));
        Windows::WakeMessageQueue();
    });
    EXPECT_FALSE(Forms::Application->HandleMessage(Windows::INFINITE));
    waker.join();

    const auto start = TClock::now();
    EXPECT_FALSE(Forms::Application->HandleMessage(30));
    EXPECT_GE(TClock::now() - start, milliseconds(30));
    // The window's messages go to counter, so the window is given up while counter still exists.
    Windows::DeallocateHWnd(handle);
}

TEST_F(DesktopBackendTest, AnErrorInAHandlerRunByADesktopEventReachesOnExceptionAndTheLoopGoesOn)
{
    const QvTest::TReportedErrors reported;
    bool later = false;
    backend->Raise([] { throw Sysutils::EInvalidOperation("the desktop's event failed"); });
    // Queued behind the failing event, so it runs only if the loop survives the exception.
    backend->Raise([&later] { later = true; });
    EXPECT_TRUE(QvTest::RunMessagesUntil([&] { return later; }));
    EXPECT_EQ(reported.Messages(), std::vector<std::string>{"the desktop's event failed"});
}

TEST_F(DesktopBackendTest, SurfacesLearnTheirParentsSurfaceTheirBoundsAndWhetherTheyShow)
{
    Forms::TForm form(nullptr);
    form.SetBounds(5, 6, 100, 80);
    Controls::TWinControl panel(nullptr);
    panel.SetBounds(10, 10, 50, 40);
    panel.SetParent(&form);
    Controls::TWinControl child(nullptr);
    child.SetBounds(1, 2, 3, 4);
    child.SetParent(&panel);

    TDesktopSurface& formSurface = SurfaceOf(form);
    TDesktopSurface& panelSurface = SurfaceOf(panel);
    EXPECT_EQ(formSurface.Placements.back(), (TPlacement{nullptr, Classes::Rect(5, 6, 105, 86), true}));
    // Bounds are relative to the parent: the panel's 10, 10 with size 50 by 40 gives 60, 50,
    // without the form's 5, 6.
    EXPECT_EQ(panelSurface.Placements.back(), (TPlacement{&formSurface, Classes::Rect(10, 10, 60, 50), true}));
    EXPECT_EQ(SurfaceOf(child).Placements.back(), (TPlacement{&panelSurface, Classes::Rect(1, 2, 4, 6), true}));

    // The reference is held across the changes below, so the window must keep the same surface
    // even when its parent changes.
    TDesktopSurface& childSurface = SurfaceOf(child);
    child.SetLeft(7);
    // Moving keeps the width of 3, so the right edge goes from 4 to 10.
    EXPECT_EQ(childSurface.Placements.back(), (TPlacement{&panelSurface, Classes::Rect(7, 2, 10, 6), true}));
    child.SetVisible(false);
    EXPECT_EQ(childSurface.Placements.back(), (TPlacement{&panelSurface, Classes::Rect(7, 2, 10, 6), false}));
    child.SetParent(&form);
    // A new parent changes neither the position nor the hidden state.
    EXPECT_EQ(childSurface.Placements.back(), (TPlacement{&formSurface, Classes::Rect(7, 2, 10, 6), false}));
}

TEST_F(DesktopBackendTest, TheFormsCaptionIsItsWindowsTitleInUtf8)
{
    Forms::TForm form(nullptr);
    form.SetCaption("Caf\xE9 \x80");
    // The caption is held in the ANSI page: E9 becomes C3 A9, and 80, the euro sign, becomes E2 82
    // AC.
    EXPECT_EQ(SurfaceOf(form).Caption, "Caf\xC3\xA9 \xE2\x82\xAC");
}

TEST_F(DesktopBackendTest, KeysGoToOnKeyPressAndTheCloseButtonEndsTheApplication)
{
    Forms::TForm form(nullptr);
    std::string typed;
    form.OnKeyPress = [&typed](char key) { typed += key; };
    // The cast keeps \xE9 at 233; where char is signed it would otherwise be widened as a negative
    // number.
    for (const char key : {'q', ' ', '\xE9'}) form.Perform(Messages::WM_CHAR, static_cast<unsigned char>(key));
    EXPECT_EQ(typed, "q \xE9");

    form.Perform(Messages::WM_CLOSE);
    EXPECT_TRUE(Forms::Application->GetTerminated());
    // With the application already terminated, Run returns at once and clears the flag, so that
    // the tests after this one can run their messages.
    Forms::Application->Run();
    EXPECT_FALSE(Forms::Application->GetTerminated());
}

}  // namespace
