// The canvas backend without a page (node): the picture the page's thread would put on a form's
// canvas is the form composed as the layer paints it, in RGBA; keys typed on the canvas reach the
// form's OnKeyPress in the ANSI code page; a new size of the canvas's box becomes the form's.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <quorventa/CanvasBackend.hpp>
#include <quorventa/Forms.hpp>

#include "Golden.hpp"
#include "TestWindows.hpp"
#include "Waiting.hpp"

// What the page's thread calls.
extern "C" {
int qv_canvas_take(void* picture);
const std::uint32_t* qv_canvas_pixels(void* picture);
int qv_canvas_width(void* picture);
int qv_canvas_height(void* picture);
void qv_canvas_taken(void* picture);
void qv_canvas_key(Windows::HWND window, int codePoint);
void qv_canvas_resize(Windows::HWND window, int width, int height);
}

namespace {

class CanvasBackendTest : public testing::Test, public QvTest::TFormOnDesktop {
protected:
    void SetUp() override
    {
        Windows::SetWindowBackend(Canvas::CreateBackend());
        OpenForm();
    }
    void TearDown() override { CloseForm(); }

    // The picture the page keeps for the form, once the page has been told of it. The script's
    // $0 is emscripten's name for the first argument.
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wdollar-in-identifier-extension"
    static void* PictureOf(Windows::HWND window)
    {
        const auto find = [window] {
            return MAIN_THREAD_EM_ASM_INT(
                {
                    var found = 0;
                    Module['qvCanvasViews'].views.forEach(function(view) {
                        if (view.window == $0) found = view.picture;
                    });
                    return found;
                },
                window);
        };
        int picture = 0;
        QvTest::RunMessagesUntil([&] { return (picture = find()) != 0; });
        return reinterpret_cast<void*>(picture);
    }
#pragma clang diagnostic pop

    // What the page would put on the canvas next, as pixel art, and its size; "unchanged" when
    // the picture has not changed since it was taken last.
    static std::string Take(void* picture, int* width = nullptr, int* height = nullptr)
    {
        if (!qv_canvas_take(picture)) return "unchanged";
        Graphics::TBitmap taken;
        taken.SetSize(qv_canvas_width(picture), qv_canvas_height(picture));
        const std::uint32_t* rgba = qv_canvas_pixels(picture);
        bool opaque = true;
        for (int y = 0; y < taken.GetHeight(); ++y)
            for (int x = 0; x < taken.GetWidth(); ++x, ++rgba) {
                opaque = opaque && (*rgba >> 24) == 0xFF;
                taken.GetCanvas()->SetPixel(x, y, static_cast<Graphics::TColor>(*rgba & 0xFFFFFF));
            }
        qv_canvas_taken(picture);
        if (width) *width = taken.GetWidth();
        if (height) *height = taken.GetHeight();
        return opaque ? QvTest::PixelArt(taken) : "not opaque";
    }
};

TEST_F(CanvasBackendTest, ThePicturePutOnTheCanvasIsTheFormComposedAndIsTakenOncePerChange)
{
    QvTest::TFilledControl& panel = AddCompositionScene();
    void* const picture = PictureOf(form->GetHandle());
    ASSERT_NE(picture, nullptr);
    Forms::Application->ProcessMessages();

    EXPECT_EQ(Take(picture), CompositionArt);
    EXPECT_EQ(Take(picture), "unchanged");

    panel.SetColor(Graphics::clRed);
    Forms::Application->ProcessMessages();
    EXPECT_EQ(Take(picture),
              "............\n"
              ".RRRRRR.....\n"
              ".RRRRRR.....\n"
              ".RRRRRR.....\n"
              ".RRRRRR.....\n"
              ".RRRRRGGGGGG\n"
              "......GGGGGG\n"
              "......GGGGGG\n");
}

// The form and each child paint in a message of their own: a picture taken between them would
// show the form without its children.
TEST_F(CanvasBackendTest, APictureIsThePagesToTakeOnlyOnceEveryPaintIsDone)
{
    AddCompositionScene();
    void* const picture = PictureOf(form->GetHandle());
    ASSERT_NE(picture, nullptr);
    std::vector<std::string> taken;
    while (const std::optional<Windows::TMsg> message = Windows::GetMessage(0)) {
        Windows::DispatchMessage(*message);
        if (const std::string art = Take(picture); art != "unchanged") taken.push_back(art);
    }
    if (const std::string art = Take(picture); art != "unchanged") taken.push_back(art);
    EXPECT_EQ(taken, std::vector<std::string>{CompositionArt});
}

TEST_F(CanvasBackendTest, KeysReachTheFormInTheAnsiCodePageAndOthersNot)
{
    form->SetBounds(0, 0, 4, 4);
    std::string typed;
    form->OnKeyPress = [&typed](char key) { typed += key; };
    struct TKey {
        int CodePoint;
        std::string Typed;
    };
    // Windows-1252: é is 0xE9 and € 0x80; Ж has no form there.
    for (const TKey& key :
         {TKey{' ', " "}, TKey{'q', "q"}, TKey{0xE9, "\xE9"}, TKey{0x20AC, "\x80"}, TKey{0x416, ""}, TKey{13, "\r"}}) {
        typed.clear();
        qv_canvas_key(form->GetHandle(), key.CodePoint);
        qv_canvas_key(form->GetHandle(), '.');
        EXPECT_TRUE(QvTest::RunMessagesUntil([&] { return !typed.empty() && typed.back() == '.'; }));
        EXPECT_EQ(typed, key.Typed + ".") << "code point " << key.CodePoint;
    }
}

TEST_F(CanvasBackendTest, ANewSizeOfTheCanvasBoxBecomesTheFormsAndItsPicturesSize)
{
    form->SetBounds(0, 0, 4, 4);
    void* const picture = PictureOf(form->GetHandle());
    ASSERT_NE(picture, nullptr);

    qv_canvas_resize(form->GetHandle(), 7, 3);
    EXPECT_TRUE(QvTest::RunMessagesUntil([&] { return form->GetWidth() == 7 && form->GetHeight() == 3; }));
    Forms::Application->ProcessMessages();
    int width = 0;
    int height = 0;
    EXPECT_NE(Take(picture, &width, &height), "not opaque");
    EXPECT_EQ(width, 7);
    EXPECT_EQ(height, 3);
}

}  // namespace
