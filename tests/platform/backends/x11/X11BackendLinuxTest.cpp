// The X backend on a private X server: a form's window shows the form composed as the layer paints
// it, exposed areas are painted again, the close button and keys reach the form, and a display
// that cannot be opened is named; all of it with the pictures sent through shared memory where
// the server offers it, and through the connection alone.
#include <chrono>
#include <cstdlib>
#include <fstream>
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

// Last: Xlib's macros must not meet the layer's headers.
#include <X11/Xlib.h>

namespace {

using QvTest::TFilledControl;

class X11BackendTest : public testing::TestWithParam<X11::TImageTransfer>, public QvTest::TFormOnDesktop {
protected:
    void SetUp() override
    {
        QV_SKIP_WITHOUT_X_SERVER(server);
        Windows::SetWindowBackend(X11::CreateBackend(server.Display(), GetParam()));
        OpenForm();
    }
    void TearDown() override
    {
        if (server.Started()) CloseForm();
    }

    // The form's window on the screen is the form's own picture of itself.
    bool ShowsTheFormNow(const std::string& window)
    {
        Graphics::TBitmap expected;
        form->Snapshot(expected);
        Graphics::TBitmap shown;
        std::string error;
        return QvTest::Screenshot(server.Display(), window, shown, error) &&
               QvTest::PixelArt(shown) == QvTest::PixelArt(expected);
    }
    bool ShowsTheForm(const std::string& window)
    {
        return QvTest::RunMessagesUntil([&] { return ShowsTheFormNow(window); });
    }

    std::string WindowOfTheForm(const std::string& title)
    {
        form->SetCaption(title);
        std::string window;
        QvTest::RunMessagesUntil([&] {
            window = QvTest::FindWindow(server.Display(), title, std::chrono::milliseconds(0));
            return !window.empty();
        });
        return window;
    }

    QvTest::TXServer server;
};

TEST_P(X11BackendTest, TheFormsWindowShowsItsVisibleChildrenOverItInTheirOrderCutToTheirParents)
{
    TFilledControl& panel = AddCompositionScene();
    const std::string window = WindowOfTheForm("composition test");
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(ShowsTheForm(window));

    Graphics::TBitmap shown;
    std::string error;
    ASSERT_TRUE(QvTest::Screenshot(server.Display(), window, shown, error)) << error;
    EXPECT_EQ(QvTest::PixelArt(shown), CompositionArt);

    // Moved and shown again, the windows are shown at their new places.
    panel.SetLeft(5);
    children.back()->SetVisible(true);
    EXPECT_TRUE(ShowsTheForm(window));
}

TEST_P(X11BackendTest, AnAreaUncoveredByAnotherWindowIsPaintedAgain)
{
    form->SetColor(Graphics::clBlue);
    form->SetBounds(0, 0, 60, 40);
    Add(form.get(), Classes::Rect(10, 10, 50, 30), Graphics::clRed);
    const std::string window = WindowOfTheForm("expose test");
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(ShowsTheForm(window));

    {
        QvTest::TXProgram cover(server.Display(), "xlogo", {"-geometry", "40x30+5+5", "-bg", "black"});
        ASSERT_FALSE(QvTest::FindWindow(server.Display(), "xlogo", std::chrono::seconds(20)).empty());
        ASSERT_TRUE(QvTest::RunMessagesUntil([&] { return !ShowsTheFormNow(window); }))
            << "the other window never covered the form";
    }
    EXPECT_TRUE(ShowsTheForm(window));
}

// A copy into a child that nothing covers goes straight into the window's picture; the child's
// pixels are still its own when it moves, when another window covers it, and when read.
TEST_P(X11BackendTest, PixelsCopiedStraightIntoTheWindowStayTheChilds)
{
    form->SetColor(Graphics::clWhite);
    form->SetBounds(0, 0, 8, 4);
    TFilledControl& child = Add(form.get(), Classes::Rect(1, 1, 7, 3), Graphics::clBlue);
    const std::string window = WindowOfTheForm("held pixels test");
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(ShowsTheForm(window));

    const auto copy = [&child](const Classes::TRect& area, Graphics::TColor color) {
        Graphics::TBitmap picture;
        picture.SetSize(area.Width(), area.Height());
        picture.GetCanvas()->GetBrush()->SetColor(color);
        picture.GetCanvas()->FillRect(Classes::Rect(0, 0, area.Width(), area.Height()));
        child.GetCanvas()->CopyRect(area, picture.GetCanvas(), Classes::Rect(0, 0, area.Width(), area.Height()));
    };
    const auto shows = [&](const char* art) {
        return QvTest::RunMessagesUntil([&] {
            Graphics::TBitmap shown;
            std::string error;
            return QvTest::Screenshot(server.Display(), window, shown, error) && QvTest::PixelArt(shown) == art;
        });
    };
    copy(Classes::Rect(0, 0, 3, 2), Graphics::clRed);
    copy(Classes::Rect(2, 1, 4, 2), Graphics::clLime);
    EXPECT_TRUE(
        shows("........\n"
              ".RRRBBB.\n"
              ".RRGGBB.\n"
              "........\n"));
    child.SetLeft(0);
    EXPECT_TRUE(
        shows("........\n"
              "RRRBBB..\n"
              "RRGGBB..\n"
              "........\n"));
    copy(Classes::Rect(4, 0, 6, 1), Graphics::clRed);
    Add(form.get(), Classes::Rect(0, 0, 2, 4), Graphics::clYellow);
    EXPECT_TRUE(
        shows("yy......\n"
              "yyRBRR..\n"
              "yyGGBB..\n"
              "yy......\n"));
    EXPECT_EQ(child.GetCanvas()->GetPixel(4, 0), Graphics::clRed);
    EXPECT_EQ(child.GetCanvas()->GetPixel(2, 1), Graphics::clLime);
    EXPECT_EQ(child.GetCanvas()->GetPixel(5, 1), Graphics::clBlue);
    EXPECT_TRUE(ShowsTheForm(window));
}

TEST_P(X11BackendTest, TheCloseButtonEndsTheApplicationAndTypedCharactersReachTheForm)
{
    form->SetBounds(0, 0, 20, 10);
    std::string typed;
    form->OnKeyPress = [&typed](char key) { typed += key; };
    const std::string window = WindowOfTheForm("close test");
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(ShowsTheForm(window));

    ASSERT_TRUE(QvTest::SendKeys(server.Display(), window, {"q", "plus", "space"}));
    EXPECT_TRUE(QvTest::RunMessagesUntil([&] { return typed.size() == 3; }));
    EXPECT_EQ(typed, "q+ ");

    ASSERT_TRUE(QvTest::PressCloseButton(server.Display(), window));
    EXPECT_TRUE(QvTest::RunMessagesUntil([] { return Forms::Application->GetTerminated(); }));
    Forms::Application->Run();  // returns at once, and takes the request back
}

bool ServerOffersSharedMemory(const std::string& display)
{
    Display* const connection = XOpenDisplay(display.c_str());
    if (!connection) return false;
    int opcode = 0, event = 0, error = 0;
    const bool offered = XQueryExtension(connection, "MIT-SHM", &opcode, &event, &error);
    XCloseDisplay(connection);
    return offered;
}

// Shared memory segments mapped into this process.
int MappedSegments()
{
    std::ifstream maps("/proc/self/maps");
    int segments = 0;
    for (std::string line; std::getline(maps, line);) segments += line.find("/SYSV") != std::string::npos;
    return segments;
}

TEST_P(X11BackendTest, PicturesGoThroughSharedMemoryWhereOfferedAndAskedFor)
{
    form->SetColor(Graphics::clRed);
    form->SetBounds(0, 0, 30, 20);
    const std::string window = WindowOfTheForm("transfer test");
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(ShowsTheForm(window));
    const bool shared =
        GetParam() == X11::TImageTransfer::SharedMemoryWhereOffered && ServerOffersSharedMemory(server.Display());
    // Two segments a window, drawn in turn.
    EXPECT_EQ(MappedSegments(), shared ? 2 : 0);
    form->SetBounds(0, 0, 40, 25);
    ASSERT_TRUE(ShowsTheForm(window)) << "a resized window gets a picture of its new size";
    EXPECT_EQ(MappedSegments(), shared ? 2 : 0) << "the old picture's segments are let go";
}

INSTANTIATE_TEST_SUITE_P(Transfers, X11BackendTest,
                         testing::Values(X11::TImageTransfer::SharedMemoryWhereOffered,
                                         X11::TImageTransfer::Connection),
                         [](const testing::TestParamInfo<X11::TImageTransfer>& transfer) {
                             return transfer.param == X11::TImageTransfer::Connection ? "Connection" : "SharedMemory";
                         });

// The server ends under a shown form that keeps painting: the message loop ends with one error
// naming the display, and the windows and then the backend are freed after it, touching nothing
// freed (ASan watches).
TEST(X11Backend, WhenTheServerEndsTheLoopEndsSayingSoAndTheWindowsAreFreedAfter)
{
    for (const X11::TImageTransfer transfer :
         {X11::TImageTransfer::SharedMemoryWhereOffered, X11::TImageTransfer::Connection}) {
        QvTest::TXServer server;
        QV_SKIP_WITHOUT_X_SERVER(server);
        Windows::SetWindowBackend(X11::CreateBackend(server.Display(), transfer));
        auto form = std::make_unique<Forms::TForm>(nullptr);
        form->SetBounds(0, 0, 30, 20);
        form->SetCaption("loss test");
        auto child = std::make_unique<TFilledControl>(form.get(), Classes::Rect(2, 2, 20, 10), Graphics::clRed);
        ASSERT_TRUE(QvTest::RunMessagesUntil(
            [&] { return !QvTest::FindWindow(server.Display(), "loss test", std::chrono::milliseconds(0)).empty(); }));

        server.Kill();
        const std::string lost = "the X display '" + server.Display() + "' went away";
        EXPECT_THAT(
            [&] {
                QvTest::RunMessagesUntil([&] {
                    child->Invalidate();
                    return false;
                });
            },
            testing::ThrowsMessage<Sysutils::EDisplayError>(testing::StrEq(lost)));
        EXPECT_THAT([] { Forms::Application->ProcessMessages(); },
                    testing::ThrowsMessage<Sysutils::EDisplayError>(testing::StrEq(lost)))
            << "every later loop ends the same";

        child.reset();
        form.reset();
        Windows::SetWindowBackend(Offscreen::CreateBackend());
    }
}

// A process that ends with windows still open, without the units' finalization (a call of exit),
// frees them before the backend they use.
TEST(X11BackendDeathTest, ExitWithAShownFormFreesItsWindowBeforeTheBackend)
{
    QvTest::TXServer server;
    QV_SKIP_WITHOUT_X_SERVER(server);
    EXPECT_EXIT(
        {
            Windows::SetWindowBackend(X11::CreateBackend(server.Display()));
            new Forms::TForm(nullptr);
            Forms::Application->ProcessMessages();
            std::exit(3);
        },
        testing::ExitedWithCode(3), "");
}

TEST(X11Backend, ADisplayThatCannotBeOpenedIsNamed)
{
    EXPECT_THAT([] { X11::CreateBackend("/nonexistent/display"); },
                testing::ThrowsMessage<Sysutils::EDisplayError>(
                    testing::StrEq("X display '/nonexistent/display' cannot be opened")));
}

}  // namespace
