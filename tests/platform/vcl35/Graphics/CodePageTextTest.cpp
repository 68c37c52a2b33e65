// On every target a text draws the same in its single-byte code page and in UTF-8.
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <CodePageScope.hpp>
#include <quorventa/Graphics.hpp>

#include "ScriptTexts.hpp"

namespace {

using QvTest::TCodePageScope;

class ScriptPageTest : public testing::TestWithParam<QvTest::TScript> {};

TEST_P(ScriptPageTest, ItsCodePageAndUtf8DrawAlike)
{
    // The lambda ends the first scope before the UTF-8 one opens, so the two code pages never
    // overlap.
    const QvTest::TArt inItsPage = [&] {
        const TCodePageScope scope(GetParam().CodePage);
        return QvTest::CanvasArt(System::Utf8ToAnsi(GetParam().Utf8));
    }();
    const TCodePageScope scope(System::CodePageUtf8);
    EXPECT_EQ(inItsPage, QvTest::CanvasArt(GetParam().Utf8));
    // Two blank drawings would compare equal as well, so the art must have more than five rows.
    EXPECT_GT(inItsPage.size(), 5u) << "ink";
}

INSTANTIATE_TEST_SUITE_P(Languages, ScriptPageTest, testing::ValuesIn(QvTest::ScriptTexts()),
                         [](const auto& each) { return std::string(each.param.Language); });

// Characters beyond the table are drawn as they are first met, by whichever thread meets them.
TEST(CodePageTextTest, ThreadsDrawingCharactersBeyondTheTableGetTheSameInk)
{
    // Opened before the threads start and closed after they are joined, so it spans all their
    // drawing.
    const TCodePageScope scope(System::CodePageUtf8);
    const System::AnsiString text = "Съешь \u27D8\u4E00 \xE2\x82";
    constexpr int ThreadCount = 6;
    constexpr int FontCount = 8;
    // Sized in full beforehand. Each thread writes only its own row, so the results need no lock.
    std::vector<std::vector<Graphics::TTextInk>> seen(ThreadCount, std::vector<Graphics::TTextInk>(FontCount));
    std::vector<std::thread> threads;
    for (int t = 0; t < ThreadCount; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < FontCount; ++i) {
                // Each thread starts at another font but still visits all eight: thread 2 goes 2,
                // 3, up to 7, then 0 and 1. So different fonts are met first by different threads.
                const int font = (i + t) % FontCount;
                Graphics::TBitmap bitmap;
                bitmap.GetCanvas()->GetFont()->SetHeight(-20 - font);
                seen[t][font] = bitmap.GetCanvas()->TextInk(text);
            }
        });
    // The results may be read only after every thread has ended.
    for (std::thread& thread : threads) thread.join();
    for (int t = 1; t < ThreadCount; ++t)
        for (int font = 0; font < FontCount; ++font) {
            EXPECT_EQ(seen[0][font].Width, seen[t][font].Width) << t << " " << font;
            EXPECT_EQ(seen[0][font].Bits, seen[t][font].Bits) << t << " " << font;
        }
}

}  // namespace
