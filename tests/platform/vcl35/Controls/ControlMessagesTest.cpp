/*
 * Follows messages through overridden Dispatch methods, each of which takes its own numbers and
 * hands the rest to its base class, with DefaultHandler at the end. The route is tried directly
 * with Perform and again through posted window messages. The fixture then supplies a form with an
 * empty queue and a recording control that has no parent yet, so each test decides when the
 * control's window comes into being. With these the tests check size messages, merged paints,
 * destroyed windows, drawing, and the alignment that depends on WM_SIZE.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <quorventa/Controls.hpp>
#include <quorventa/Forms.hpp>

namespace {

using Messages::TMessage;

// Numbers above WM_USER are left free for private use, so these do not clash with the system's own
// messages.
constexpr std::uint32_t CM_DERIVED = Messages::WM_USER + 1;
constexpr std::uint32_t CM_BASE_ONLY = Messages::WM_USER + 2;
constexpr std::uint32_t CM_UNHANDLED = Messages::WM_USER + 3;

// Dispatch receives an untyped pointer, so this holds only while every message passed in begins as
// a TMessage.
std::uint32_t NumberOf(void* message) { return static_cast<TMessage*>(message)->Msg; }

// Handles one message itself and passes everything else on to TWinControl.
class TBaseControl : public Controls::TWinControl {
public:
    using TWinControl::TWinControl;
    std::vector<std::string> Log;

    void Dispatch(void* message) override
    {
        if (NumberOf(message) == CM_BASE_ONLY)
            Log.push_back("base");
        else
            TWinControl::Dispatch(message);
    }
    // Logs whatever no Dispatch on the way has handled, which can include messages from the
    // window's own life and not just the test's.
    void DefaultHandler(void*) override { Log.push_back("default"); }
};

class TDerivedControl : public TBaseControl {
public:
    using TBaseControl::TBaseControl;

    void Dispatch(void* message) override
    {
        // Each level looks for its own number before calling its direct base. Calling TWinControl
        // here instead would skip the handler in TBaseControl.
        if (NumberOf(message) == CM_DERIVED)
            Log.push_back("derived");
        else
            TBaseControl::Dispatch(message);
    }
};

TEST(ControlMessagesTest, AMessageGoesToItsClassesHandlerThenTheBasesThenDefaultHandling)
{
    TDerivedControl control(nullptr);
    control.Perform(CM_DERIVED);
    control.Perform(CM_BASE_ONLY);
    control.Perform(CM_UNHANDLED);
    EXPECT_EQ(control.Log, (std::vector<std::string>{"derived", "base", "default"}));
}

TEST(ControlMessagesTest, PostedMessagesTakeTheSameRouteThroughTheWindow)
{
    Forms::TForm form(nullptr);
    TDerivedControl control(nullptr);
    control.SetParent(&form);
    Forms::Application->ProcessMessages();
    // Drops entries made while the window was being created, so the log holds only the three
    // posted messages.
    control.Log.clear();
    // Posted in the reverse of the order used with Perform, so the log also shows that the queue
    // keeps the posting order.
    for (const std::uint32_t msg : {CM_UNHANDLED, CM_BASE_ONLY, CM_DERIVED})
        Windows::PostMessage(control.GetHandle(), msg);
    Forms::Application->ProcessMessages();
    EXPECT_EQ(control.Log, (std::vector<std::string>{"default", "base", "derived"}));
}

// Keeps the WM_SIZE messages and counts its paints.
class TRecordingControl : public Controls::TCustomControl {
public:
    using TCustomControl::TCustomControl;
    std::vector<TMessage> Sizes;
    int Paints = 0;

    void Dispatch(void* message) override
    {
        // Stores a copy, since the pointer need not outlive the call, and still passes the message
        // on so that the base class reacts to the size.
        if (NumberOf(message) == Messages::WM_SIZE) Sizes.push_back(*static_cast<TMessage*>(message));
        TCustomControl::Dispatch(message);
    }

protected:
    void Paint() override { ++Paints; }
};

// Packs a size as WM_SIZE does, with the width in the low 16 bits and the height above it: 5 by 6
// gives 5 + 6 * 65536 = 393221.
std::intptr_t SizeParam(int width, int height) { return width | (height << 16); }

class ControlWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        form.SetBounds(0, 0, 40, 30);
        // Handles the messages of the form's own window, so that tests counting pending messages
        // start from zero.
        Forms::Application->ProcessMessages();
    }
    void TearDown() override
    {
        // Destroys the control while the form is still alive, then handles whatever is left in the
        // queue.
        control.reset();
        Forms::Application->ProcessMessages();
    }

    Forms::TForm form{nullptr};
    std::unique_ptr<TRecordingControl> control = std::make_unique<TRecordingControl>(nullptr);
};

TEST_F(ControlWindowTest, SizeMessagesComeOnlyOnceTheWindowExistsAndOncePerNewSize)
{
    control->SetBounds(1, 2, 5, 6);
    EXPECT_FALSE(control->HandleAllocated());
    EXPECT_TRUE(control->Sizes.empty());

    // Creating the window reports the size set earlier, in one message.
    control->SetParent(&form);
    ASSERT_TRUE(control->HandleAllocated());
    ASSERT_EQ(control->Sizes.size(), 1u);
    EXPECT_EQ(control->Sizes[0].WParam, Messages::SIZE_RESTORED);
    EXPECT_EQ(control->Sizes[0].LParam, SizeParam(5, 6));

    // Setting the same width again or only moving the control is no new size, so the count stays
    // at 1.
    control->SetWidth(5);
    control->SetLeft(9);
    EXPECT_EQ(control->Sizes.size(), 1u);
    control->SetBounds(9, 2, 7, 300);
    ASSERT_EQ(control->Sizes.size(), 2u);
    EXPECT_EQ(control->Sizes[1].LParam, SizeParam(7, 300));
    const Graphics::TPixelBuffer pixels = control->GetSurface()->Pixels();
    EXPECT_EQ(pixels.Width, 7);
    EXPECT_EQ(pixels.Height, 300);

    control->SetParent(nullptr);
    EXPECT_FALSE(control->HandleAllocated());
    // The width does change here, but with the window gone there is nothing to send a message to.
    control->SetWidth(8);
    EXPECT_EQ(control->Sizes.size(), 2u);
}

TEST_F(ControlWindowTest, ANegativeSizeIsRefusedAndChangesNothing)
{
    control->SetParent(&form);
    control->SetBounds(1, 2, 5, 6);
    const std::size_t sizes = control->Sizes.size();
    EXPECT_THROW(control->SetBounds(3, 4, -1, 6), Sysutils::ERangeError);
    EXPECT_THROW(control->SetHeight(-2), Sysutils::ERangeError);
    // Still the old bounds, 1 + 5 = 6 and 2 + 6 = 8: the refused call must not apply its valid
    // left and top either.
    EXPECT_EQ(control->GetBoundsRect(), Classes::Rect(1, 2, 6, 8));
    EXPECT_EQ(control->GetSurface()->Pixels().Width, 5);
    EXPECT_EQ(control->Sizes.size(), sizes);
}

TEST_F(ControlWindowTest, ThreeInvalidationsBringOnePaint)
{
    control->SetParent(&form);
    Forms::Application->ProcessMessages();
    EXPECT_EQ(control->Paints, 1);  // the new window's first
    // A window already waiting for a paint gets no second request, so three calls leave one
    // message and bring one Paint.
    for (int i = 0; i < 3; ++i) control->Invalidate();
    EXPECT_EQ(Windows::PendingMessageCount(), 1u);
    Forms::Application->ProcessMessages();
    EXPECT_EQ(control->Paints, 2);
}

TEST_F(ControlWindowTest, MessagesForADestroyedControlAreDropped)
{
    control->SetParent(&form);
    const Windows::HWND handle = control->GetHandle();
    // Leaves both a posted message and a paint request pending, so that processing the queue after
    // the reset would reach a freed control if either were still delivered.
    Windows::PostMessage(handle, CM_UNHANDLED);
    control->Invalidate();
    control.reset();
    EXPECT_FALSE(Windows::IsWindow(handle));
    EXPECT_FALSE(Windows::PostMessage(handle, CM_UNHANDLED));
    Forms::Application->ProcessMessages();
    EXPECT_EQ(form.ControlCount(), 0);
}

TEST_F(ControlWindowTest, TheCanvasDrawsIntoTheWindowSurfaceOnceThereIsOne)
{
    // Fetched before there is a window and used again after, so the canvas has to pick up the
    // surface when it appears.
    Graphics::TCanvas& canvas = *control->GetCanvas();
    control->SetBounds(0, 0, 3, 2);
    canvas.SetPixel(0, 0, Graphics::clRed);
    // Without a surface the pixel set above is lost, and reading it back gives clNone.
    EXPECT_EQ(canvas.GetPixel(0, 0), Graphics::clNone);

    control->SetParent(&form);
    canvas.GetBrush()->SetColor(Graphics::clBlue);
    // The right and bottom edges are excluded: columns 1 and 2 of rows 0 and 1 are filled, and
    // column 0 stays free for the red pixel.
    canvas.FillRect(Classes::Rect(1, 0, 3, 2));
    canvas.SetPixel(0, 1, Graphics::clRed);
    const Graphics::TPixelBuffer pixels = control->GetSurface()->Pixels();
    EXPECT_EQ(pixels.Row(0)[1], static_cast<std::uint32_t>(Graphics::clBlue));
    EXPECT_EQ(pixels.Row(1)[2], static_cast<std::uint32_t>(Graphics::clBlue));
    EXPECT_EQ(pixels.Row(1)[0], static_cast<std::uint32_t>(Graphics::clRed));
}

// Takes WM_SIZE for itself, as the LED control does.
class TSizeKeepingControl : public Controls::TWinControl {
public:
    using TWinControl::TWinControl;
    void Dispatch(void* message) override
    {
        // The base class never sees WM_SIZE, and so never realigns its children in answer to it.
        if (NumberOf(message) != Messages::WM_SIZE) TWinControl::Dispatch(message);
    }
};

TEST_F(ControlWindowTest, AClassThatKeepsWMSizeToItselfGetsNoAlignment)
{
    TSizeKeepingControl keeper(nullptr);
    keeper.SetParent(&form);
    control->SetAlign(Controls::alClient);
    control->SetParent(&keeper);
    keeper.SetBounds(0, 0, 10, 10);
    // The control never had a width, and the keeper's resize does not stretch it. The same steps
    // on a plain TWinControl below do, which pins the difference on the swallowed message.
    EXPECT_EQ(control->GetWidth(), 0);

    Controls::TWinControl plain(nullptr);
    plain.SetParent(&form);
    control->SetParent(&plain);
    plain.SetBounds(0, 0, 10, 10);
    EXPECT_EQ(control->GetBoundsRect(), Classes::Rect(0, 0, 10, 10));
}

}  // namespace
