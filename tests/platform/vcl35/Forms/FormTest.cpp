/*
 * Exercises forms as windows and the application's message loop. The form tests build small
 * control trees on the stack and check the painted pixels, the properties or the parent lookup.
 * The application tests post messages to a fixture window whose handler throws, counts or
 * terminates, run the loop, and then read the counter, the reported errors or standard error. The
 * application object and its message queue are shared by the tests, so what one test leaves queued
 * would reach the next one's loop.
 */
#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <quorventa/Controls.hpp>
#include <quorventa/Forms.hpp>

#include "Golden.hpp"
#include "ReportedErrors.hpp"
#include "TestWindows.hpp"

namespace {

using Forms::Application;
using Forms::TForm;

using QvTest::TFilledControl;

TEST(FormTest, ASnapshotShowsTheFormWithItsVisibleChildrenAtTheirPlacesClippedToTheirParents)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 6, 4);
    Controls::TWinControl panel(nullptr);
    panel.SetBounds(0, 1, 3, 3);
    panel.SetColor(Graphics::clBlue);
    panel.SetParent(&form);
    // Coordinates are relative to the parent: with the panel at (0, 1), this covers form columns 2
    // and 3 in rows 2 and 3. The panel is 3 wide, so column 3 is cut off and one red column
    // remains.
    TFilledControl inPanel(&panel, Classes::Rect(2, 1, 4, 3), Graphics::clRed);
    TFilledControl onForm(&form, Classes::Rect(4, 0, 6, 2), Graphics::clRed);
    TFilledControl hidden(&form, Classes::Rect(0, 0, 2, 1), Graphics::clLime);
    hidden.SetVisible(false);

    Graphics::TBitmap picture;
    form.Snapshot(picture);
    // The button face is a system colour, while pixels hold plain RGB, so it is resolved before
    // the comparison.
    const Graphics::TColor face = static_cast<Graphics::TColor>(Graphics::ColorToRGB(Graphics::clBtnFace));
    EXPECT_EQ(QvTest::PixelArt(picture, ".BRL", {face, Graphics::clBlue, Graphics::clRed, Graphics::clLime}),
              "....RR\n"
              "BBB.RR\n"
              "BBR...\n"
              "BBR...\n");
    EXPECT_EQ(Windows::PendingMessageCount(), 0u);  // the snapshot ran the pending paints
}

TEST(FormTest, AFormIsATopLevelWindowInTheButtonFaceColourWithoutADesigner)
{
    TForm form(nullptr);
    EXPECT_TRUE(form.HandleAllocated());
    EXPECT_EQ(form.GetColor(), Graphics::clBtnFace);
    EXPECT_FALSE(form.GetParentColor());
    EXPECT_EQ(form.GetDesigner(), nullptr);
    const Typinfo::TPropInfo& color = Typinfo::GetPropInfo(form, "Color");
    // A property still at its default is not worth writing; the form's default colour is the
    // button face, so red is the value that makes it stored.
    EXPECT_FALSE(Typinfo::ShouldWriteProp(form, color));
    form.SetColor(Graphics::clRed);
    EXPECT_TRUE(Typinfo::ShouldWriteProp(form, color));
    Typinfo::SetStrProp(form, "Caption", "Board");
    EXPECT_EQ(form.GetCaption(), "Board");
    Application->ProcessMessages();
}

TEST(FormTest, TheParentFormIsTheNearestFormAboveTheControl)
{
    TForm form(nullptr);
    Controls::TWinControl panel(nullptr);
    Controls::TControl control(nullptr);
    EXPECT_EQ(Forms::GetParentForm(&control), nullptr);
    panel.SetParent(&form);
    control.SetParent(&panel);
    EXPECT_EQ(Forms::GetParentForm(&control), &form);
    // The search starts above the control, so a form without a parent does not find itself.
    EXPECT_EQ(Forms::GetParentForm(&form), nullptr);
    EXPECT_EQ(Forms::GetParentForm(nullptr), nullptr);
    Application->ProcessMessages();
}

constexpr std::uint32_t CM_FAIL = Messages::WM_USER + 20;
constexpr std::uint32_t CM_COUNT = Messages::WM_USER + 21;
constexpr std::uint32_t CM_STOP = Messages::WM_USER + 22;

// Turns posted messages into effects a test can observe. Messages other than the three are
// ignored.
class TTarget : public System::TObject {
public:
    TTarget() : Handle(Windows::AllocateHWnd(this)) {}
    ~TTarget() override { Windows::DeallocateHWnd(Handle); }

    void Dispatch(void* message) override
    {
        switch (static_cast<Messages::TMessage*>(message)->Msg) {
        case CM_FAIL:
            throw Sysutils::EInvalidOperation("message 20 cannot be handled");
        case CM_COUNT:
            ++Count;
            break;
        case CM_STOP:
            Application->Terminate();
            break;
        }
    }

    const Windows::HWND Handle;
    // Atomic because the stopper thread polls it while the loop's thread increments it.
    std::atomic<int> Count{0};
};

class ApplicationTest : public testing::Test {
protected:
    TTarget target;
};

TEST_F(ApplicationTest, AnExceptionInAHandlerReachesOnExceptionAndTheLoopGoesOn)
{
    const QvTest::TReportedErrors reported;
    Windows::PostMessage(target.Handle, CM_FAIL);
    // Queued behind the failing message, so a count of 1 proves that the loop survived the
    // exception.
    Windows::PostMessage(target.Handle, CM_COUNT);
    Application->ProcessMessages();
    EXPECT_EQ(reported.Messages(), std::vector<std::string>{"message 20 cannot be handled"});
    EXPECT_EQ(target.Count.load(), 1);
}

TEST_F(ApplicationTest, WithoutOnExceptionOrWhenItFailsTooTheErrorGoesToStandardError)
{
    testing::internal::CaptureStderr();
    Windows::PostMessage(target.Handle, CM_FAIL);
    Application->ProcessMessages();
    // From here the handler itself throws, and the second line on standard error carries the
    // handler's text instead of the message's.
    const QvTest::TReportedErrors failing([](std::exception_ptr) { throw std::runtime_error("handler broke"); });
    Windows::PostMessage(target.Handle, CM_FAIL);
    Windows::PostMessage(target.Handle, CM_COUNT);
    Application->ProcessMessages();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Exception: message 20 cannot be handled\nException: handler broke\n");
    EXPECT_EQ(target.Count.load(), 1);
}

TEST_F(ApplicationTest, RunHandlesMessagesUntilTerminateThenCanRunAgain)
{
    for (int i = 0; i < 3; ++i) Windows::PostMessage(target.Handle, CM_COUNT);
    Windows::PostMessage(target.Handle, CM_STOP);
    Application->Run();
    EXPECT_EQ(target.Count.load(), 3);
    // Run clears the flag on its way out; a flag left set would end the next Run early.
    EXPECT_FALSE(Application->GetTerminated());

    // From another thread, while the loop waits without a time limit.
    Windows::PostMessage(target.Handle, CM_COUNT);
    // The count reaches 4 only once the second Run has handled the message, so Terminate cannot
    // come before that loop has started.
    std::thread stopper([&] {
        while (target.Count < 4) std::this_thread::yield();
        Application->Terminate();
    });
    Application->Run();
    stopper.join();
    EXPECT_EQ(target.Count.load(), 4);
    EXPECT_FALSE(Application->HandleMessage(10));
}

}  // namespace
