/*
 * Implements copying between persistent objects, the ownership tree of components and the registry
 * of component classes. An owner's list and each component's owner pointer mirror each other;
 * InsertComponent and RemoveComponent change both sides together, and destruction relies on that.
 * Loading goes from BeginLoading to EndLoading, which calls Loaded. The registry functions share
 * one table and one listener under one mutex, and RegisterComponents calls the listener only after
 * releasing it.
 */
#include <quorventa/Classes.hpp>

#include <algorithm>

#include <quorventa/Typinfo.hpp>
#include <quorventa/UnitCounter.hpp>

namespace Classes {

using Sysutils::EClassNotFound;
using Sysutils::EComponentError;
using Sysutils::EConvertError;
using Sysutils::EInvalidOperation;
using Sysutils::ERangeError;

using Sysutils::IsValidIdent;
using Sysutils::Quoted;
using Sysutils::SameText;

TRect TRect::Intersect(const TRect& other) const
{
    const TRect common{std::max(Left, other.Left), std::max(Top, other.Top), std::min(Right, other.Right),
                       std::min(Bottom, other.Bottom)};
    // Edges that only touch count as not meeting: 0..10 and 10..20 give Left 10 and Right 10.
    // Empty results become all zero, so they compare equal wherever the rectangles lay.
    return common.IsEmpty() ? TRect{} : common;
}

QV_DEFINE_CLASS(TPersistent, System::TObject, "Classes", nullptr, nullptr)

void TPersistent::Assign(const TPersistent* source)
{
    if (!source) ThrowAssignError(nullptr);
    // The base knows no source type, so the copy is handed to the source, whose AssignTo may know
    // this class; if it does not, the base AssignTo raises the error.
    source->AssignTo(this);
}

void TPersistent::AssignTo(TPersistent* dest) const { dest->ThrowAssignError(this); }

void TPersistent::ThrowAssignError(const TPersistent* source) const
{
    const std::string sourceName = source ? source->ClassName().str() : "nil";
    throw EConvertError("Cannot assign a " + sourceName + " to a " + ClassName().str());
}

namespace {
TComponent* CreateComponent(TComponent* owner) { return new TComponent(owner); }
}  // namespace

QV_DEFINE_CLASS(TComponent, TPersistent, "Classes", CreateComponent, TComponent::OwnProperties)

TComponent::TComponent(TComponent* owner)
{
    if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent()
{
    state_ |= csDestroying;
    DestroyComponents();
    // A component deleted by its owner arrives here with a null owner_, since DestroyComponents
    // has already detached it; one deleted directly must leave the list, or the owner would delete
    // it again.
    if (owner_) owner_->RemoveComponent(this);
}

const Typinfo::TPropList* TComponent::OwnProperties()
{
    using Typinfo::MakeProp;
    static const Typinfo::TPropList list{{
        Typinfo::NeverStored(MakeProp<&TComponent::GetName, &TComponent::SetName>("Name", Typinfo::AnsiStringTypeInfo(),
                                                                                  "GetName", "SetName")),
        MakeProp<&TComponent::GetTag, &TComponent::SetTag>("Tag", Typinfo::IntegerTypeInfo(), "GetTag", "SetTag", 0),
    }};
    return &list;
}

void TComponent::InsertComponent(TComponent* component)
{
    // Appending keeps insertion order, which GetComponent's index and the destruction order
    // follow. The constructor calls this while the name is still empty, so no name can clash here.
    components_.push_back(component);
    component->owner_ = this;
}

void TComponent::RemoveComponent(TComponent* component)
{
    std::erase(components_, component);
    component->owner_ = nullptr;
}

// The last inserted goes first; each leaves this owner before its destruction begins.
void TComponent::DestroyComponents()
{
    // The list is read anew on each pass, so a destructor that deletes a sibling only shortens it.
    // Components A, B, C go as C, B, A.
    while (!components_.empty()) {
        TComponent* last = components_.back();
        RemoveComponent(last);
        delete last;
    }
}

std::string TComponent::DisplayName() const { return name_.IsEmpty() ? ClassName().str() : name_.str(); }

TComponent* TComponent::GetComponent(int index) const
{
    if (index < 0 || index >= ComponentCount())
        throw ERangeError("Component index " + std::to_string(index) + " is out of range: " + DisplayName() + " owns " +
                          std::to_string(ComponentCount()) + " components");
    return components_[static_cast<std::size_t>(index)];
}

TComponent* TComponent::FindComponent(const AnsiString& name) const
{
    // Unnamed components are never found, which is what lets several of them share one owner:
    // SetName gets no namesake for an empty name.
    if (name.IsEmpty()) return nullptr;
    const auto found = std::find_if(components_.begin(), components_.end(),
                                    [&](const TComponent* component) { return SameText(component->name_, name); });
    return found == components_.end() ? nullptr : *found;
}

void TComponent::SetName(const AnsiString& name)
{
    if (!name.IsEmpty() && !IsValidIdent(name))
        throw EComponentError("Component name " + Quoted(name.str()) + " is not a valid identifier");
    const TComponent* namesake = owner_ ? owner_->FindComponent(name) : nullptr;
    // Finding itself is no clash, so a component may take its own name again or change only its
    // case. Both checks precede the assignment, so a refused name leaves the old one.
    if (namesake && namesake != this) throw EComponentError("A component named " + name.str() + " already exists");
    name_ = name;
}

void TComponent::SetStateFlag(TComponentStateFlag flag, bool on) { state_ = on ? state_ | flag : state_ & ~flag; }

void TComponent::SetDesigning(bool designing, bool includeOwned)
{
    SetStateFlag(csDesigning, designing);
    if (!includeOwned) return;
    for (TComponent* component : components_) component->SetDesigning(designing, true);
}

void TComponent::BeginLoading() { state_ |= csLoading | csReading; }

void TComponent::EndLoading()
{
    if (!HasState(csReading)) throw EInvalidOperation("EndLoading on " + DisplayName() + " without BeginLoading");
    // Cleared before Loaded runs, so an override sees csLoading without csReading until it calls
    // the base. A second EndLoading then raises, as csReading is gone.
    SetStateFlag(csReading, false);
    Loaded();
}

// An override must call this, or csLoading stays set.
void TComponent::Loaded() { SetStateFlag(csLoading, false); }

namespace {

struct TClassRegistry {
    std::mutex mutex;
    std::vector<TComponentClass> classes;
    TRegisterComponentsListener listener;
};

TClassRegistry& Registry()
{
    // Built at first use, so a unit may register classes whatever the order in which static
    // objects are set up.
    static TClassRegistry registry;
    return registry;
}

TComponentClass FindIn(const std::vector<TComponentClass>& classes, std::string_view className)
{
    const auto found = std::find_if(classes.begin(), classes.end(),
                                    [&](TComponentClass known) { return SameText(known->ClassName, className); });
    return found == classes.end() ? nullptr : *found;
}

// A class registered twice stays once; another class of the same name is refused.
void AddTo(std::vector<TComponentClass>& classes, TComponentClass componentClass)
{
    const TComponentClass known = FindIn(classes, componentClass->ClassName);
    if (known == componentClass) return;
    if (known)
        throw EInvalidOperation(std::string("A class named ") + componentClass->ClassName +
                                " is already registered from unit " + known->UnitName);
    classes.push_back(componentClass);
}

void CheckPaletteClass(const AnsiString& page, TComponentClass componentClass, int index)
{
    const std::string where = "RegisterComponents on page " + Quoted(page.str()) + ": ";
    if (!componentClass) throw EInvalidOperation(where + "class " + std::to_string(index) + " is null");
    if (!componentClass->Create || !componentClass->InheritsFrom(TComponent::StaticClass()))
        throw EInvalidOperation(where + componentClass->ClassName + " is not a component class");
}

}  // namespace

void RegisterClass(TComponentClass componentClass)
{
    if (!componentClass) throw EInvalidOperation("RegisterClass: no class given");
    TClassRegistry& registry = Registry();
    std::lock_guard lock(registry.mutex);
    AddTo(registry.classes, componentClass);
}

void UnregisterClass(TComponentClass componentClass)
{
    TClassRegistry& registry = Registry();
    std::lock_guard lock(registry.mutex);
    std::erase(registry.classes, componentClass);
}

TComponentClass GetClass(const AnsiString& className)
{
    TClassRegistry& registry = Registry();
    std::lock_guard lock(registry.mutex);
    return FindIn(registry.classes, className);
}

TComponentClass FindClass(const AnsiString& className)
{
    const TComponentClass found = GetClass(className);
    if (!found) throw EClassNotFound("Class " + className.str() + " not found");
    return found;
}

void RegisterComponents(const AnsiString& page, const TComponentClass* classes, int lastIndex)
{
    if (lastIndex < 0) return;
    if (page.IsEmpty()) throw EInvalidOperation("RegisterComponents: the palette page has no name");
    if (!classes)
        throw EInvalidOperation("RegisterComponents on page " + Quoted(page.str()) +
                                ": no classes for the last index " + std::to_string(lastIndex));
    // lastIndex is inclusive: 2 copies three classes. All are checked before the registry is
    // touched.
    const std::vector<TComponentClass> given(classes, classes + lastIndex + 1);
    for (std::size_t i = 0; i < given.size(); ++i) CheckPaletteClass(page, given[i], static_cast<int>(i));

    TClassRegistry& registry = Registry();
    TRegisterComponentsListener listener;
    {
        std::lock_guard lock(registry.mutex);
        // Works on a copy, so a name conflict at any class throws before the registry changes, and
        // none of the group is added.
        std::vector<TComponentClass> updated = registry.classes;
        for (const TComponentClass componentClass : given) AddTo(updated, componentClass);
        registry.classes = std::move(updated);
        // Copied so that it can run unlocked: the mutex is not recursive, and a listener that
        // called GetClass under it would lock it twice.
        listener = registry.listener;
    }
    if (!listener) return;
    for (const TComponentClass componentClass : given) listener(page, componentClass);
}

void SetRegisterComponentsListener(TRegisterComponentsListener listener)
{
    TClassRegistry& registry = Registry();
    std::lock_guard lock(registry.mutex);
    // Replaces the previous listener; classes registered before are not reported to the new one,
    // and an empty function ends the reports.
    registry.listener = std::move(listener);
}

namespace {
System::TUnitCounter counter;
}

void Initialize() { counter.Initialize(); }

// The registered classes belong to modules that may be unloaded after this.
void Finalize()
{
    if (!counter.Finalize()) return;
    TClassRegistry& registry = Registry();
    std::lock_guard lock(registry.mutex);
    registry.classes.clear();
    // The listener's target may lie in such a module as well.
    registry.listener = nullptr;
}

}  // namespace Classes
