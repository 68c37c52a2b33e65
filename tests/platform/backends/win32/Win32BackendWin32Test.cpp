// The Win32 backend on the desktop system itself (under wine, on an X display): a form's window
// has the form's caption and size and shows the form composed as the layer paints it; the
// desktop's resizes, typed characters and close button reach the form, and what their handlers
// raise reaches the application; and a message posted from another thread is drawn through the
// system's message loop while the desktop sends nothing, with the UI thread asleep while it waits.
#include <atomic>
#include <chrono>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <quorventa/Forms.hpp>
#include <quorventa/OffscreenBackend.hpp>
#include <quorventa/Win32Backend.hpp>

#include "DesktopWindows.hpp"
#include "Golden.hpp"
#include "ReportedErrors.hpp"
#include "TestWindows.hpp"
#include "Waiting.hpp"

namespace {

using QvTest::TDesktopWindow;
using QvTest::TFilledControl;

class Win32BackendTest : public testing::Test, public QvTest::TFormOnDesktop {
protected:
    void SetUp() override
    {
        try {
            Windows::SetWindowBackend(Win32::CreateBackend());
        } catch (const Sysutils::EDisplayError& error) {
            GTEST_SKIP() << error.what()
                         << " (under wine it needs an X display; the tools' tests run these on a "
                            "private Xvfb)";
        }
        OpenForm();
    }
    void TearDown() override
    {
        if (!IsSkipped()) CloseForm();
    }

    // The form's caption is the title in its 8-bit form.
    TDesktopWindow WindowOfTheForm(const std::string& titleUtf8)
    {
        form->SetCaption(System::Utf8ToAnsi(titleUtf8));
        Forms::Application->ProcessMessages();
        return TDesktopWindow(titleUtf8);
    }

    // The form's window on the screen is the form's own picture of itself.
    bool ShowsTheFormNow(const TDesktopWindow& window)
    {
        Graphics::TBitmap expected;
        form->Snapshot(expected);
        Graphics::TBitmap shown;
        window.Photograph(shown);
        return QvTest::PixelArt(shown) == QvTest::PixelArt(expected);
    }
    bool ShowsTheForm(const TDesktopWindow& window)
    {
        return QvTest::RunMessagesUntil([&] { return ShowsTheFormNow(window); });
    }
};

TEST_F(Win32BackendTest, TheFormsWindowShowsItsVisibleChildrenOverItInTheirOrderCutToTheirParents)
{
    TFilledControl& panel = AddCompositionScene();
    const TDesktopWindow window = WindowOfTheForm("composition test");
    ASSERT_TRUE(window.Exists());
    ASSERT_TRUE(ShowsTheForm(window));

    Graphics::TBitmap shown;
    window.Photograph(shown);
    EXPECT_EQ(QvTest::PixelArt(shown), CompositionArt);

    // Moved and shown again, the windows are shown at their new places.
    panel.SetLeft(5);
    children.back()->SetVisible(true);
    EXPECT_TRUE(ShowsTheForm(window));
}

TEST_F(Win32BackendTest, TheWindowHasTheFormsCaptionAndSizeAndTheDesktopsResizeSetsTheFormsBounds)
{
    form->SetBounds(0, 0, 30, 20);
    TFilledControl& client = Add(form.get(), Classes::Rect(0, 0, 1, 1), Graphics::clRed);
    client.SetAlign(Controls::alClient);
    // Windows-1252 on the form, UTF-16 on the desktop.
    const TDesktopWindow window = WindowOfTheForm(
        "Pr\xc3\xbc"
        "fung \xe2\x82\xac");
    ASSERT_TRUE(window.Exists());
    EXPECT_EQ(form->GetCaption(),
              "Pr\xfc"
              "fung \x80");
    EXPECT_EQ(window.ClientWidth(), 30);
    EXPECT_EQ(window.ClientHeight(), 20);

    window.ResizeClient(45, 25);
    EXPECT_EQ(form->GetWidth(), 45);
    EXPECT_EQ(form->GetHeight(), 25);
    EXPECT_EQ(client.GetBoundsRect(), Classes::Rect(0, 0, 45, 25));
    EXPECT_TRUE(ShowsTheForm(window));

    // The layer's own size change takes the window along.
    form->SetBounds(0, 0, 8, 6);
    EXPECT_EQ(window.ClientWidth(), 8);
    EXPECT_EQ(window.ClientHeight(), 6);
    EXPECT_TRUE(ShowsTheForm(window));
}

TEST_F(Win32BackendTest, TypedCharactersReachTheFormInItsCodePageAndTheCloseButtonEndsTheApplication)
{
    form->SetBounds(0, 0, 20, 10);
    std::string typed;
    form->OnKeyPress = [&typed](char key) { typed += key; };
    const TDesktopWindow window = WindowOfTheForm("key test");
    ASSERT_TRUE(window.Exists());

    // The Cyrillic letter has no Windows-1252 form and does not reach the form.
    for (const wchar_t character : std::wstring(L"q+ \u00e9\u20ac\u0416")) window.Type(character);
    EXPECT_TRUE(QvTest::RunMessagesUntil([&] { return typed.size() == 5; }));
    Forms::Application->ProcessMessages();
    EXPECT_EQ(typed, "q+ \xe9\x80");

    window.PressCloseButton();
    EXPECT_TRUE(QvTest::RunMessagesUntil([] { return Forms::Application->GetTerminated(); }));
    Forms::Application->Run();  // returns at once, and takes the request back
    EXPECT_TRUE(window.Exists()) << "closing is the application's business; the form's window stays";
}

// What a handler raises must not pass through the system's own frames; it reaches the
// application's handler once the system has dispatched the message.
TEST_F(Win32BackendTest, WhatAHandlerRaisesReachesTheApplicationsHandler)
{
    form->SetBounds(0, 0, 20, 10);
    form->OnKeyPress = [](char key) { throw Sysutils::EConvertError(std::string("refused ") + key); };
    const QvTest::TReportedErrors reported;
    const TDesktopWindow window = WindowOfTheForm("exception test");
    ASSERT_TRUE(window.Exists());

    window.Type(L'x');
    window.Type(L'y');
    const std::vector<std::string> both{"refused x", "refused y"};
    EXPECT_TRUE(QvTest::RunMessagesUntil([&] { return reported.Messages() == both; }))
        << testing::PrintToString(reported.Messages());
}

constexpr std::uint32_t CM_TURNRED = Messages::WM_USER + 17;

// Turns red when told so by a posted message, as a control takes a scroll thread's step.
class TTurningControl : public TFilledControl {
public:
    using TFilledControl::TFilledControl;
    void Dispatch(void* message) override
    {
        if (static_cast<Messages::TMessage*>(message)->Msg == CM_TURNRED) {
            SetColor(Graphics::clRed);
            Invalidate();
            Turned = true;
            return;
        }
        TFilledControl::Dispatch(message);
    }

    std::atomic<bool> Turned = false;
};

TEST_F(Win32BackendTest, AMessagePostedFromAnotherThreadIsDrawnWhileTheDesktopSendsNothing)
{
    form->SetBounds(0, 0, 16, 8);
    TTurningControl control(form.get(), Classes::Rect(2, 2, 10, 6), Graphics::clBlue);
    const TDesktopWindow window = WindowOfTheForm("posted step test");
    ASSERT_TRUE(window.Exists());
    ASSERT_TRUE(ShowsTheForm(window));
    // Whatever the desktop still had to say about the new window is said.
    Forms::Application->HandleMessage(200);
    Forms::Application->ProcessMessages();

    // Asleep, the UI thread uses next to no processor time.
    const long long before = QvTest::ThreadProcessorMilliseconds();
    const auto start = std::chrono::steady_clock::now();
    Forms::Application->HandleMessage(1000);
    const auto slept = std::chrono::steady_clock::now() - start;
    EXPECT_GE(slept, std::chrono::milliseconds(900)) << "the wait ended early with nothing to do";
    EXPECT_LT(QvTest::ThreadProcessorMilliseconds() - before, 250) << "the UI thread busied itself while it waited";

    const QvTest::TDesktopMessageCounter desktop;
    std::atomic<bool> fellBack = false;
    std::thread stepper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        Windows::PostMessage(control.GetHandle(), CM_TURNRED);
        // Should the wait not wake for the post, this ends it, and the test says so.
        for (int i = 0; i < 100 && !control.Turned; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        fellBack = !control.Turned;
        Windows::WakeMessageQueue();
    });
    while (!control.Turned && !fellBack) Forms::Application->HandleMessage();
    stepper.join();
    ASSERT_FALSE(fellBack) << "the posted message waited for something else to wake the UI thread";
    EXPECT_TRUE(ShowsTheForm(window));
    EXPECT_EQ(desktop.Count(), 0) << "the desktop sent " << desktop.Describe();
}

}  // namespace
