// On every target a text draws the same in its single-byte code page and in UTF-8.
#include <gtest/gtest.h>

#include <CodePageScope.hpp>
#include <quorventa/Graphics.hpp>

#include "ScriptTexts.hpp"

namespace {

using QvTest::TCodePageScope;

class ScriptPageTest : public testing::TestWithParam<QvTest::TScript> {};

TEST_P(ScriptPageTest, ItsCodePageAndUtf8DrawAlike)
{
    const QvTest::TArt inItsPage = [&] {
        const TCodePageScope scope(GetParam().CodePage);
        return QvTest::CanvasArt(System::Utf8ToAnsi(GetParam().Utf8));
    }();
    const TCodePageScope scope(System::CodePageUtf8);
    EXPECT_EQ(inItsPage, QvTest::CanvasArt(GetParam().Utf8));
    EXPECT_GT(inItsPage.size(), 5u) << "ink";
}

INSTANTIATE_TEST_SUITE_P(Languages, ScriptPageTest, testing::ValuesIn(QvTest::ScriptTexts()),
                         [](const auto& each) { return std::string(each.param.Language); });

}  // namespace
