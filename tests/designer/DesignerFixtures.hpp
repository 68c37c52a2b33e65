#pragma once
// Fixtures of the designer's tests: a scratch folder, the classes a form file may name, forms to
// fill, and form texts both ways.
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include <quorventa/designer/FormDesigner.hpp>
#include <quorventa/Forms.hpp>
#include <quorventa/designer/Palette.hpp>
#include <quorventa/Streaming.hpp>

#include "Programs.hpp"
#include <quorventa/ledScroller.h>

namespace QvTest {

// Registers the classes a form file of these tests names for the test's duration.
class TFormClasses : public testing::Test {
protected:
    void SetUp() override
    {
        Classes::RegisterClass(Forms::TForm::StaticClass());
        Classes::RegisterClass(Ledscroller::TLedScroller::StaticClass());
    }
    void TearDown() override { Classes::UnregisterClass(Ledscroller::TLedScroller::StaticClass()); }
};

// A designer whose palette holds TLedScroller, registered the way an application registers its
// own classes, with a scratch folder for its files.
class TDesignerTest : public TFormClasses {
protected:
    void SetUp() override
    {
        TFormClasses::SetUp();
        const Classes::TComponentClass scroller = Ledscroller::TLedScroller::StaticClass();
        Classes::RegisterComponents("Tests", &scroller, 0);
    }

    Designer::TPalette palette_;
    Designer::TFormDesigner designer_{palette_};
    TScratchFolder folder_;
};

inline std::unique_ptr<Forms::TForm> NewForm(int width = 320, int height = 120)
{
    auto form = std::make_unique<Forms::TForm>(nullptr);
    form->SetName("Form1");
    form->SetCaption("Form1");
    form->SetBounds(0, 0, width, height);
    return form;
}

inline Ledscroller::TLedScroller* AddScroller(Forms::TForm& form, const std::string& name)
{
    auto* scroller = new Ledscroller::TLedScroller(&form);
    scroller->SetName(name);
    scroller->SetParent(&form);
    return scroller;
}

inline std::string TextOf(const Classes::TComponent& root)
{
    std::ostringstream text;
    Forms::WriteComponentText(text, root);
    return text.str();
}

inline std::unique_ptr<Forms::TForm> ReadForm(const std::string& text)
{
    return std::unique_ptr<Forms::TForm>(
        static_cast<Forms::TForm*>(Forms::ReadComponentText(text, Forms::TForm::StaticClass(), nullptr)));
}

}  // namespace QvTest
