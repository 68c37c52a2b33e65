// The designer with the real package: loading registers the control once on its palette page,
// forms with it are stored and reopened, and unloading takes the page away. An application loads
// the same package without registering anything and still creates the control.
#include <gtest/gtest.h>

#include <quorventa/designer/FormDesigner.hpp>
#include <quorventa/designer/PackageList.hpp>
#include <quorventa/Packages.hpp>
#include <quorventa/designer/Palette.hpp>
#include <quorventa/Typinfo.hpp>

#include "DesignerFixtures.hpp"

namespace {

// Checks the two ways into the package. The designer's package list fills a palette and registers
// the class, and Unload undoes both; a plain LoadPackage leaves palette and class registry alone,
// so the control is reached through an exported function. Each test makes its own palette, but the
// package folder and the class registry are shared by the whole process. Objects made from the
// package are destroyed before it is unloaded.
class DesignerPackages : public testing::Test {
protected:
    static void SetUpTestSuite() { Packages::AddPackageFolder(QV_LIB_DIR); }
    // Registers the form class only. TLedScroller has to come from the package, otherwise the
    // checks that GetClass finds nothing would fail.
    void SetUp() override { Classes::RegisterClass(Forms::TForm::StaticClass()); }

    QvTest::TScratchFolder folder_;
};

TEST_F(DesignerPackages, LoadRegistersCreatesStoresReloadsAndUnloads)
{
    Designer::TPalette palette;
    Designer::TPackageList packages(palette);
    const Designer::TDesignPackage& package = packages.Load("quorventa");
    EXPECT_EQ(package.Name, "quorventa.bpl");
    EXPECT_EQ(package.Description, "Quorventa Components Collection");
    EXPECT_EQ(package.RegisteredUnits, std::vector<std::string>{"Ledscroller"});
    // Compares addresses: a load under another letter case must return the entry that already
    // exists, not an equal copy.
    EXPECT_EQ(&packages.Load("Quorventa"), &package) << "a second load registers nothing again";
    ASSERT_EQ(palette.Pages().size(), 1u);
    const Designer::TPalettePage& page = palette.Pages()[0];
    EXPECT_EQ(page.Name, "Quorventa");
    ASSERT_EQ(page.Entries.size(), 1u);
    EXPECT_STREQ(page.Entries[0].ComponentClass->ClassName, "TLedScroller");
    EXPECT_EQ(page.Entries[0].Package, "quorventa.bpl");
    EXPECT_FALSE(page.Entries[0].HasOwnPicture);
    {
        // The block destroys the designer, and with it the form and its scrollers, before Unload
        // takes away the code they run on.
        Designer::TFormDesigner designer(palette);
        designer.NewForm();
        EXPECT_EQ(designer.Add("TLedScroller")->GetName().str(), "LedScroller1");
        EXPECT_EQ(designer.Add("TLedScroller")->GetName().str(), "LedScroller2");
        designer.SetProperty("LedScroller2.Text", "'Hi'");
        designer.SetProperty("LedScroller2.Font.Height", "-14");
        const std::string file = folder_.File("board.txt");
        designer.Save(file);
        designer.NewForm();
        designer.Open(file);
        EXPECT_EQ(designer.GetProperty("LedScroller2.Text"), "'Hi'");
        EXPECT_EQ(designer.GetProperty("LedScroller2.Font.Height"), "-14");
        EXPECT_EQ(designer.GetForm()->ComponentCount(), 2);
    }
    packages.Unload("quorventa");
    EXPECT_TRUE(packages.Items().empty());
    EXPECT_TRUE(palette.Pages().empty());
    EXPECT_EQ(Classes::GetClass("TLedScroller"), nullptr);
}

TEST_F(DesignerPackages, AnApplicationCreatesTheControlWithoutRegistering)
{
    Designer::TPalette palette;
    const Packages::HMODULE module = Packages::LoadPackage("quorventa");
    // The export is looked up by its mangled name, in which each part follows its length: 11
    // Ledscroller, 12 TLedScroller, 11 StaticClass, then v for no parameters. Renaming any part or
    // adding a parameter changes the string, and the cast must keep matching the function's
    // signature.
    const auto staticClass = reinterpret_cast<const System::TMetaClass* (*)()>(
        Packages::GetPackageExport(module, "_ZN11Ledscroller12TLedScroller11StaticClassEv"));
    ASSERT_NE(staticClass, nullptr);
    {
        // The form owns the control, so leaving the block frees it while the module is still
        // loaded.
        Forms::TForm form(nullptr);
        Classes::TComponent* led = staticClass()->Create(&form);
        Typinfo::SetStrProp(*led, "Text", "42");
        EXPECT_EQ(Typinfo::GetStrProp(*led, "Text").str(), "42");
        EXPECT_EQ(form.ComponentCount(), 1);
    }
    EXPECT_TRUE(palette.Pages().empty());
    EXPECT_EQ(Classes::GetClass("TLedScroller"), nullptr);
    Packages::UnloadPackage(module);
}

TEST_F(DesignerPackages, AnUnknownPackageChangesNothing)
{
    Designer::TPalette palette;
    Designer::TPackageList packages(palette);
    EXPECT_THROW(packages.Load("nosuchpackage"), Sysutils::EPackageError);
    // The package exists in the folder but this list never loaded it, so Unload refuses it too.
    EXPECT_THROW(packages.Unload("quorventa"), Sysutils::EPackageError);
    EXPECT_TRUE(packages.Items().empty());
    EXPECT_TRUE(palette.Pages().empty());
}

}  // namespace
