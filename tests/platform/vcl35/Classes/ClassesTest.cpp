/*
 * Tests the base layer of the component library: rectangles, assignment between objects, the
 * ownership, naming and states of components, published properties, and the class registry. Small
 * classes defined here stand in for real components and record what the library does to them, such
 * as the order of destruction or the calls to Loaded. Many tests also check that a refused
 * operation leaves everything as it was. The registry outlives a single test, so RegistryTest
 * removes its classes and its listener after each one.
 */
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <quorventa/Classes.hpp>
#include <quorventa/Typinfo.hpp>

namespace QvClassesTest {

using Classes::TComponent;
using Classes::TPersistent;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::ThrowsMessage;

TEST(RectTest, IntersectKeepsTheCommonPartOrNothing)
{
    struct Case {
        Classes::TRect a, b, expected;
    };
    // Right and bottom lie outside the rectangle: {0, 0, 10, 10} ends at column 9, so one starting
    // at 10 shares nothing with it. The fourth pair overlaps in columns 0 to 4 but not in rows,
    // and the last has an empty operand. Where nothing is shared the result is the all-zero
    // rectangle, not one with crossed edges.
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 20, 20}, {5, 5, 10, 10}},
        {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}},
        {{0, 0, 10, 10}, {10, 0, 20, 10}, {}},  // touching edges share no pixel
        {{0, 0, 10, 10}, {-5, 12, 5, 20}, {}},
        {{0, 0, 0, 10}, {0, 0, 10, 10}, {}},
    };
    // Both orders are tried, as the result must not depend on which rectangle is asked.
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.Intersect(c.b), c.expected);
        EXPECT_EQ(c.b.Intersect(c.a), c.expected);
    }
}

// Knows how to copy itself into a TTarget, not the other way round.
class TSource : public TPersistent {
    QV_DECLARE_INTERNAL_CLASS();

public:
    int Value = 7;

protected:
    void AssignTo(TPersistent* dest) const override;
};

class TTarget : public TPersistent {
    QV_DECLARE_INTERNAL_CLASS();

public:
    int Value = 1;
};

QV_DEFINE_CLASS(TSource, TPersistent, "ClassesTest", nullptr, nullptr)
QV_DEFINE_CLASS(TTarget, TPersistent, "ClassesTest", nullptr, nullptr)

void TSource::AssignTo(TPersistent* dest) const
{
    // Any other destination goes on to the base class, which raises the conversion error.
    if (auto* target = dynamic_cast<TTarget*>(dest)) {
        target->Value = Value;
        return;
    }
    TPersistent::AssignTo(dest);
}

TEST(PersistentTest, AssignAsksTheSourceWhenTheTargetDoesNotKnowIt)
{
    TSource source;
    TTarget target;
    // TTarget does not override Assign, so the inherited one hands the work to the source's
    // AssignTo, which replaces the 1 by 7.
    target.Assign(&source);
    EXPECT_EQ(target.Value, 7);
}

TEST(PersistentTest, UnsupportedOrNullSourceRaisesNamingBothClasses)
{
    TSource source;
    TTarget target;
    // The other way round nobody knows how to copy: TTarget has no AssignTo of its own, so the
    // call ends in the base class. The message names the source first, then the object assigned
    // to.
    EXPECT_THAT([&] { source.Assign(&target); },
                ThrowsMessage<Sysutils::EConvertError>("Cannot assign a TTarget to a TSource"));
    EXPECT_THAT([&] { target.Assign(nullptr); },
                ThrowsMessage<Sysutils::EConvertError>("Cannot assign a nil to a TTarget"));
    // The failed assignments changed neither object.
    EXPECT_EQ(source.Value, 7);
    EXPECT_EQ(target.Value, 1);
}

// Writes its name into a shared log when destroyed, and what its owner held at that moment.
class TLoggedComponent : public TComponent {
public:
    // The log is held by reference and must outlive the component, whose destructor still writes
    // to it.
    TLoggedComponent(TComponent* owner, const char* name, std::vector<std::string>& log) : TComponent(owner), log_(log)
    {
        SetName(name);
    }
    // The name and owner are read while the TComponent part is still whole; " free" means that the
    // component had no owner at that moment.
    ~TLoggedComponent() override { log_.push_back(GetName().str() + (GetOwner() ? " owned" : " free")); }

private:
    std::vector<std::string>& log_;
};

TEST(ComponentTest, OwnerDestroysWhatItOwnsInReverseOrderOfInsertion)
{
    std::vector<std::string> log;
    auto* owner = new TLoggedComponent(nullptr, "Form1", log);
    auto* panel = new TLoggedComponent(owner, "Panel1", log);
    new TLoggedComponent(owner, "Label1", log);
    new TLoggedComponent(panel, "Inner1", log);
    new TLoggedComponent(owner, "Button1", log);
    // Inner1 belongs to the panel and is not counted here.
    ASSERT_EQ(owner->ComponentCount(), 3);
    delete owner;
    // Owned components go with the TComponent part, after the derived destructor's body, last
    // inserted first; each has left its owner before its destruction begins.
    EXPECT_THAT(log, ElementsAre("Form1 free", "Button1 free", "Label1 free", "Panel1 free", "Inner1 free"));
}

TEST(ComponentTest, ComponentDestroyedAloneLeavesItsOwner)
{
    TComponent owner(nullptr);
    auto* first = new TComponent(&owner);
    auto* second = new TComponent(&owner);
    // The component must take itself off the owner's list; otherwise the owner would delete it a
    // second time at the end of the test.
    delete first;
    ASSERT_EQ(owner.ComponentCount(), 1);
    // The remaining component moves up to index 0.
    EXPECT_EQ(owner.GetComponent(0), second);
}

TEST(ComponentTest, GetComponentChecksTheIndex)
{
    TComponent owner(nullptr);
    owner.SetName("Form1");
    new TComponent(&owner);
    // With one component only index 0 is valid; these are its nearest neighbours on both sides.
    for (const int index : {-1, 1})
        EXPECT_THAT([&] { owner.GetComponent(index); },
                    ThrowsMessage<Sysutils::ERangeError>(HasSubstr("index " + std::to_string(index))));
}

TEST(ComponentTest, NameMustBeAnIdentifierUniqueInTheOwner)
{
    struct Case {
        const char* name;
        const char* error;  // null: accepted
    };
    const Case cases[] = {
        {"LedScroller2", nullptr},
        {"_x9", nullptr},
        {"", nullptr},
        {"Self1", nullptr},  // its own name in another case is no clash
        {"1x", "Component name '1x' is not a valid identifier"},
        {"a b", "Component name 'a b' is not a valid identifier"},
        {"Led-1", "Component name 'Led-1' is not a valid identifier"},
        {"caf\xE9", "Component name 'caf\xE9' is not a valid identifier"},
        {"LedScroller1", "A component named LedScroller1 already exists"},
        {"LEDSCROLLER1", "A component named LEDSCROLLER1 already exists"},
    };
    TComponent owner(nullptr);
    TComponent taken(&owner);
    taken.SetName("LedScroller1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew in each round and destroyed at its end, so a name accepted in one case is free
        // again for the next.
        TComponent component(&owner);
        // Starting from a known name shows that a refused one changes nothing, and lets "Self1"
        // test a change of case only.
        component.SetName("SELF1");
        if (c.error) {
            EXPECT_THAT([&] { component.SetName(c.name); }, ThrowsMessage<Sysutils::EComponentError>(c.error));
            EXPECT_EQ(component.GetName(), "SELF1");
        } else {
            component.SetName(c.name);
            EXPECT_EQ(component.GetName(), c.name);
        }
    }
}

TEST(ComponentTest, FindComponentIgnoresCase)
{
    TComponent owner(nullptr);
    TComponent child(&owner);
    child.SetName("Timer1");
    EXPECT_EQ(owner.FindComponent("TIMER1"), &child);
    // An empty name finds nothing, rather than matching a component.
    EXPECT_EQ(owner.FindComponent(""), nullptr);
    EXPECT_EQ(owner.FindComponent("Timer2"), nullptr);
}

class TLoadCounter : public TComponent {
public:
    using TComponent::TComponent;
    int LoadedCalls = 0;
    bool LoadingInsideLoaded = false;

protected:
    void Loaded() override
    {
        ++LoadedCalls;
        // Notes the state before the base class is called: reading must be over by now, while
        // loading still lasts.
        LoadingInsideLoaded = HasState(Classes::csLoading) && !HasState(Classes::csReading);
        TComponent::Loaded();
    }
};

TEST(ComponentTest, LoadingCallsLoadedOnceAfterReading)
{
    TLoadCounter component(nullptr);
    // BeginLoading sets both states. EndLoading ends reading, calls Loaded once, and leaves no
    // state set.
    component.BeginLoading();
    EXPECT_TRUE(component.HasState(Classes::csLoading));
    EXPECT_TRUE(component.HasState(Classes::csReading));
    component.EndLoading();
    EXPECT_EQ(component.LoadedCalls, 1);
    EXPECT_TRUE(component.LoadingInsideLoaded);
    EXPECT_EQ(component.GetComponentState(), 0u);
    // An EndLoading without its BeginLoading is refused and must not call Loaded again.
    EXPECT_THROW(component.EndLoading(), Sysutils::EInvalidOperation);
    EXPECT_EQ(component.LoadedCalls, 1);
}

TEST(ComponentTest, DesigningReachesOwnedComponentsWhenAsked)
{
    TComponent form(nullptr);
    TComponent* panel = new TComponent(&form);
    TComponent* label = new TComponent(panel);
    // With false as second argument only the form itself changes. Left out, the change goes down
    // through all levels, here from the form over the panel to the label.
    form.SetDesigning(true, false);
    EXPECT_TRUE(form.HasState(Classes::csDesigning));
    EXPECT_FALSE(panel->HasState(Classes::csDesigning));
    form.SetDesigning(true);
    EXPECT_TRUE(label->HasState(Classes::csDesigning));
    form.SetDesigning(false);
    EXPECT_FALSE(label->HasState(Classes::csDesigning));
}

TEST(ComponentTest, PublishesNameAndTag)
{
    TComponent owner(nullptr);
    TComponent component(&owner);
    const auto props = Typinfo::GetPropList(TComponent::StaticClass());
    ASSERT_EQ(props.size(), 2u);
    EXPECT_STREQ(props[0]->Name, "Name");
    EXPECT_STREQ(props[1]->Name, "Tag");
    Typinfo::SetStrProp(component, "Name", "Timer1");
    EXPECT_EQ(component.GetName(), "Timer1");
    // The name goes through SetName's checks; streaming writes it in the object's header line.
    EXPECT_THROW(Typinfo::SetStrProp(component, "Name", "1x"), Sysutils::EComponentError);
    // Name is not written as a property even though it has a value.
    EXPECT_FALSE(Typinfo::ShouldWriteProp(component, *props[0]));
    // Tag has not been set yet and needs no writing; the -3 below makes it worth writing.
    EXPECT_FALSE(Typinfo::ShouldWriteProp(component, *props[1]));
    Typinfo::SetOrdProp(component, "Tag", -3);
    EXPECT_EQ(component.GetTag(), -3);
    EXPECT_TRUE(Typinfo::ShouldWriteProp(component, *props[1]));
}

TEST(ComponentTest, ClassReferenceCreatesWithOwner)
{
    const System::TMetaClass* meta = TComponent::StaticClass();
    EXPECT_STREQ(meta->ClassName, "TComponent");
    EXPECT_STREQ(meta->UnitName, "Classes");
    EXPECT_EQ(meta->Parent, TPersistent::StaticClass());
    TComponent owner(nullptr);
    // The new component belongs to the owner, which destroys it, so the test does not delete it.
    TComponent* made = meta->Create(&owner);
    EXPECT_EQ(made->GetOwner(), &owner);
    EXPECT_EQ(made->ClassType(), meta);
}

class TPaletteItem : public TComponent {
    QV_DECLARE_INTERNAL_CLASS();

public:
    using TComponent::TComponent;
};

class TOtherPaletteItem : public TComponent {
    QV_DECLARE_INTERNAL_CLASS();

public:
    using TComponent::TComponent;
};

// The registered classes carry these functions in their metaclass, where Create finds them.
TComponent* CreatePaletteItem(TComponent* owner) { return new TPaletteItem(owner); }
TComponent* CreateOtherPaletteItem(TComponent* owner) { return new TOtherPaletteItem(owner); }

QV_DEFINE_CLASS(TPaletteItem, TComponent, "ClassesTest", CreatePaletteItem, nullptr)
QV_DEFINE_CLASS(TOtherPaletteItem, TComponent, "ClassesTest", CreateOtherPaletteItem, nullptr)

// Another class under a registered class's name.
const System::TMetaClass* Impostor()
{
    // Same name, different object: the registry has to tell the two apart by the metaclass itself.
    // It is static, so the pointer stays valid after the return.
    static const System::TMetaClass meta{"TPaletteItem", "Elsewhere", TComponent::StaticClass(), CreatePaletteItem,
                                         nullptr};
    return &meta;
}

struct TPaletteLog {
    std::vector<std::string> entries;
};

// Records what RegisterComponents reports to its listener, as page and class name in order.
class RegistryTest : public testing::Test {
protected:
    void SetUp() override
    {
        Classes::SetRegisterComponentsListener([this](const System::AnsiString& page, Classes::TComponentClass meta) {
            palette.entries.push_back(page.str() + "/" + meta->ClassName);
        });
    }
    void TearDown() override
    {
        // The listener holds this fixture's address and must be gone before the fixture is.
        Classes::SetRegisterComponentsListener(nullptr);
        // Runs for both classes whatever the test did, so unregistering a class that is not
        // registered has to be harmless.
        Classes::UnregisterClass(TPaletteItem::StaticClass());
        Classes::UnregisterClass(TOtherPaletteItem::StaticClass());
    }
    TPaletteLog palette;
};

TEST_F(RegistryTest, FindClassKnowsRegisteredClassesOnly)
{
    EXPECT_EQ(Classes::GetClass("TPaletteItem"), nullptr);
    EXPECT_THAT([] { Classes::FindClass("TPaletteItem"); },
                ThrowsMessage<Sysutils::EClassNotFound>("Class TPaletteItem not found"));
    Classes::RegisterClass(TPaletteItem::StaticClass());
    // Registering the same class twice is accepted and does not add up: the single UnregisterClass
    // below removes it.
    Classes::RegisterClass(TPaletteItem::StaticClass());
    // Class names are found without regard to case.
    EXPECT_EQ(Classes::FindClass("tpaletteitem"), TPaletteItem::StaticClass());
    // A different class under a name already taken is refused.
    EXPECT_THROW(Classes::RegisterClass(Impostor()), Sysutils::EInvalidOperation);
    Classes::UnregisterClass(TPaletteItem::StaticClass());
    EXPECT_EQ(Classes::GetClass("TPaletteItem"), nullptr);
}

TEST_F(RegistryTest, RegisterComponentsTakesTheIndexOfTheLastClass)
{
    const Classes::TComponentClass classes[] = {TPaletteItem::StaticClass(), TOtherPaletteItem::StaticClass()};
    // The last argument is the highest index, not a count: 0 registers one class, and 1 below
    // registers two.
    Classes::RegisterComponents("Quorventa", classes, 0);
    EXPECT_THAT(palette.entries, ElementsAre("Quorventa/TPaletteItem"));
    EXPECT_EQ(Classes::GetClass("TOtherPaletteItem"), nullptr);
    Classes::RegisterComponents("Samples", classes, 1);
    // TPaletteItem is already registered, yet it is reported again for its new page.
    EXPECT_THAT(palette.entries,
                ElementsAre("Quorventa/TPaletteItem", "Samples/TPaletteItem", "Samples/TOtherPaletteItem"));
    EXPECT_EQ(Classes::FindClass("TOtherPaletteItem"), TOtherPaletteItem::StaticClass());
}

TEST_F(RegistryTest, RegisterComponentsRefusesBadInputWholly)
{
    // A highest index of -1 means an empty list, so the null array is never needed and nothing is
    // raised.
    Classes::RegisterComponents("Quorventa", nullptr, -1);
    // Index 0 promises one class, which a null array cannot give; the message names the page.
    EXPECT_THAT([] { Classes::RegisterComponents("Quorventa", nullptr, 0); },
                ThrowsMessage<Sysutils::EInvalidOperation>(HasSubstr("Quorventa")));
    const Classes::TComponentClass withNull[] = {TPaletteItem::StaticClass(), nullptr};
    EXPECT_THROW(Classes::RegisterComponents("Quorventa", withNull, 1), Sysutils::EInvalidOperation);
    const Classes::TComponentClass notComponent[] = {TOtherPaletteItem::StaticClass(), TPersistent::StaticClass()};
    EXPECT_THAT([&] { Classes::RegisterComponents("Quorventa", notComponent, 1); },
                ThrowsMessage<Sysutils::EInvalidOperation>(HasSubstr("TPersistent is not a component class")));
    // The first two classes are good and the third clashes with the second, which is not
    // registered yet. The list must therefore be checked against itself too, and before anything
    // is registered.
    const Classes::TComponentClass clash[] = {TOtherPaletteItem::StaticClass(), TPaletteItem::StaticClass(),
                                              Impostor()};
    EXPECT_THROW(Classes::RegisterComponents("Quorventa", clash, 2), Sysutils::EInvalidOperation);
    // None of the refused lists left anything behind, not even the valid classes that stood before
    // the bad entry.
    EXPECT_TRUE(palette.entries.empty());
    EXPECT_EQ(Classes::GetClass("TOtherPaletteItem"), nullptr);
    EXPECT_EQ(Classes::GetClass("TPaletteItem"), nullptr);
}

}  // namespace QvClassesTest
