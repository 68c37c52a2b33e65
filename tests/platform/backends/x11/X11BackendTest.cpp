// The X backend on a private X server: a form's window shows the form composed as the layer paints
// it, exposed areas are painted again, the close button and keys reach the form, and a display
// that cannot be opened is named.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <quorventa/Forms.hpp>
#include <quorventa/X11Backend.hpp>

#include "Golden.hpp"
#include <quorventa/OffscreenBackend.hpp>
#include "TestWindows.hpp"
#include "Waiting.hpp"
#include "XDisplay.hpp"

namespace {

using QvTest::TFilledControl;

// Fixture with a private X server, a backend connected to it and one empty form. It owns the
// children, while they know their parent only by a raw pointer, so TearDown settles the order in
// which things are freed.
class X11BackendTest : public testing::Test {
protected:
    void SetUp() override
    {
        // On a skip the form stays null and the backend is not replaced, which is why TearDown
        // first asks whether the server started.
        QV_SKIP_WITHOUT_X_SERVER(server);
        Windows::SetWindowBackend(X11::CreateBackend(server.Display()));
        form = std::make_unique<Forms::TForm>(nullptr);
    }
    void TearDown() override
    {
        if (!server.Started()) return;
        // Children go before the form they were given as parent. The messages still waiting are
        // then handled under the X backend, and only after that is it replaced, before the server
        // member ends with the fixture.
        children.clear();
        form.reset();
        Forms::Application->ProcessMessages();
        Windows::SetWindowBackend(Offscreen::CreateBackend());
    }

    TFilledControl& Add(Controls::TWinControl* parent, const Classes::TRect& bounds, Graphics::TColor color)
    {
        // The vector holds pointers, so a reference handed out here stays valid when later calls
        // make the vector grow.
        children.push_back(std::make_unique<TFilledControl>(parent, bounds, color));
        return *children.back();
    }

    // The form's window on the screen is the form's own picture of itself.
    bool ShowsTheFormNow(const std::string& window)
    {
        Graphics::TBitmap expected;
        form->Snapshot(expected);
        Graphics::TBitmap shown;
        std::string error;
        // A failed screenshot counts as "not yet", so polling goes on instead of ending the test.
        return QvTest::Screenshot(server.Display(), window, shown, error) &&
               QvTest::PixelArt(shown) == QvTest::PixelArt(expected);
    }
    bool ShowsTheForm(const std::string& window)
    {
        // The server shows a painted picture some time after the request, so one comparison would
        // be too early.
        return QvTest::RunMessagesUntil([&] { return ShowsTheFormNow(window); });
    }

    std::string WindowOfTheForm(const std::string& title)
    {
        form->SetCaption(title);
        std::string window;
        QvTest::RunMessagesUntil([&] {
            // A zero wait keeps the search from blocking the loop that must still process the
            // form's own messages. An empty result means the window was not found.
            window = QvTest::FindWindow(server.Display(), title, std::chrono::milliseconds(0));
            return !window.empty();
        });
        return window;
    }

    QvTest::TXServer server;
    std::unique_ptr<Forms::TForm> form;
    std::vector<std::unique_ptr<TFilledControl>> children;
};

TEST_F(X11BackendTest, TheFormsWindowShowsItsVisibleChildrenOverItInTheirOrderCutToTheirParents)
{
    form->SetColor(Graphics::clWhite);
    form->SetBounds(0, 0, 12, 8);
    TFilledControl& panel = Add(form.get(), Classes::Rect(1, 1, 7, 6), Graphics::clBlue);
    // In form coordinates this child starts at (5,4) and would reach (10,10), but the panel ends
    // at (7,6), so only columns 5-6 of rows 4-5 remain. The lime control, added later, then covers
    // column 6 of row 5.
    Add(&panel, Classes::Rect(4, 3, 9, 9), Graphics::clRed);
    Add(form.get(), Classes::Rect(6, 5, 15, 11), Graphics::clLime);
    Add(form.get(), Classes::Rect(0, 0, 3, 3), Graphics::clYellow).SetVisible(false);
    const std::string window = WindowOfTheForm("composition test");
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(ShowsTheForm(window));

    // ShowsTheForm compares the window with the form's own snapshot, so an error common to both
    // would pass; the fixed picture catches it.
    Graphics::TBitmap shown;
    std::string error;
    ASSERT_TRUE(QvTest::Screenshot(server.Display(), window, shown, error)) << error;
    EXPECT_EQ(QvTest::PixelArt(shown),
              "............\n"
              ".BBBBBB.....\n"
              ".BBBBBB.....\n"
              ".BBBBBB.....\n"
              ".BBBBRR.....\n"
              ".BBBBRGGGGGG\n"
              "......GGGGGG\n"
              "......GGGGGG\n");

    // Moved and shown again, the windows are shown at their new places.
    panel.SetLeft(5);
    // The last child added is the hidden yellow one.
    children.back()->SetVisible(true);
    EXPECT_TRUE(ShowsTheForm(window));
}

TEST_F(X11BackendTest, AnAreaUncoveredByAnotherWindowIsPaintedAgain)
{
    form->SetColor(Graphics::clBlue);
    form->SetBounds(0, 0, 60, 40);
    Add(form.get(), Classes::Rect(10, 10, 50, 30), Graphics::clRed);
    const std::string window = WindowOfTheForm("expose test");
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(ShowsTheForm(window));

    {
        // The block bounds the life of the covering program; the check after it needs that window
        // gone.
        QvTest::TXProgram cover(server.Display(), "xlogo", {"-geometry", "40x30+5+5", "-bg", "black"});
        ASSERT_FALSE(QvTest::FindWindow(server.Display(), "xlogo", std::chrono::seconds(20)).empty());
        // Without waiting for a difference, the last check could pass before anything had covered
        // the form.
        ASSERT_TRUE(QvTest::RunMessagesUntil([&] { return !ShowsTheFormNow(window); })) << "the other window never covered the form";
    }
    EXPECT_TRUE(ShowsTheForm(window));
}

TEST_F(X11BackendTest, TheCloseButtonEndsTheApplicationAndTypedCharactersReachTheForm)
{
    form->SetBounds(0, 0, 20, 10);
    std::string typed;
    form->OnKeyPress = [&typed](char key) { typed += key; };
    const std::string window = WindowOfTheForm("close test");
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(ShowsTheForm(window));

    // These are X key names: "plus" types '+' and "space" types ' '.
    ASSERT_TRUE(QvTest::SendKeys(server.Display(), window, {"q", "plus", "space"}));
    EXPECT_TRUE(QvTest::RunMessagesUntil([&] { return typed.size() == 3; }));
    EXPECT_EQ(typed, "q+ ");

    ASSERT_TRUE(QvTest::PressCloseButton(server.Display(), window));
    EXPECT_TRUE(QvTest::RunMessagesUntil([] { return Forms::Application->GetTerminated(); }));
    // Application is global, so a termination request left standing would reach the tests that
    // follow.
    Forms::Application->Run();  // returns at once, and takes the request back
}

TEST(X11Backend, ADisplayThatCannotBeOpenedIsNamed)
{
    EXPECT_THAT([] { X11::CreateBackend("/nonexistent/display"); },
                testing::ThrowsMessage<Sysutils::EDisplayError>(
                    testing::StrEq("X display '/nonexistent/display' cannot be opened")));
}

}  // namespace
