// The project's own PE reader reads the built modules as the system does: the same resources in
// the same order, and the same exported names.
#include <string>

#include <gtest/gtest.h>

#include <quorventa/PeFile.hpp>

#include "SystemModule.hpp"

namespace {

// Runs two readers over the built modules listed at the end, the project's TPeFile and
// TSystemModule, and requires equal results. Resources are compared by position, so a different
// order fails even where the same items are present. Types and names go through this operator,
// which wants the same kind of id as well as the same number and text.
bool operator==(const Resources::TResourceId& a, const Resources::TResourceId& b)
{
    return a.IsName() == b.IsName() && a.Id == b.Id && a.Name == b.Name;
}

class PeFileOnBuiltModulesTest : public testing::TestWithParam<const char*> {
protected:
    std::string Path() const { return std::string(QV_LIB_DIR "/") + GetParam(); }
};

TEST_P(PeFileOnBuiltModulesTest, ResourcesAreTheSystems)
{
    const auto ours = Resources::TPeFile(Path()).Resources();
    const auto system = QvTest::TSystemModule(Path()).Resources();
    ASSERT_TRUE(ours && system);
    // The loop indexes both lists with one counter, so a difference in length has to end the test
    // here.
    ASSERT_EQ(ours->Items().size(), system->Items().size());
    for (std::size_t i = 0; i < ours->Items().size(); ++i) {
        const Resources::TResource& a = ours->Items()[i];
        const Resources::TResource& b = system->Items()[i];
        SCOPED_TRACE(Resources::TypeText(b.Type) + " " + Resources::NameText(b.Name));
        EXPECT_TRUE(a.Type == b.Type && a.Name == b.Name);
        EXPECT_EQ(a.Language, b.Language);
        EXPECT_EQ(a.Data, b.Data);
    }
}

TEST_P(PeFileOnBuiltModulesTest, ExportsAreTheSystems)
{
    const std::vector<std::string> ours = Resources::TPeFile(Path()).Exports();
    // Two empty lists would compare equal, so the project's list must first hold something.
    EXPECT_FALSE(ours.empty());
    EXPECT_EQ(ours, QvTest::TSystemModule(Path()).Exports());
}

INSTANTIATE_TEST_SUITE_P(Modules, PeFileOnBuiltModulesTest,
                         testing::Values("vcl35.bpl", "inet35.bpl", "quorventa.bpl"));

}  // namespace
