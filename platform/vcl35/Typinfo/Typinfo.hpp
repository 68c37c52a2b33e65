#pragma once
// Run-time type information: the published-property table of each class and generic access to it.
// The designer, form streaming and the tools use only this, never a class's members directly.
//
// Sections: type information (TTypeInfo and the built-in types); property rows and tables
// (TPropInfo, TPropList, lookup); generic access by name; storing rules; building a class's rows
// (MakeProp, StoredBy, NeverStored).
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <quorventa/Classes.hpp>

namespace Typinfo {

using System::AnsiString;
using System::TObject;

enum class TTypeKind { Integer, Enumeration, String, Class };

struct PACKAGE TTypeInfo {
    const char* Name;
    TTypeKind Kind;
    // Ordinals: the value range. Enumerations: 0..count-1.
    std::int64_t MinValue = 0;
    std::int64_t MaxValue = 0;
    // Enumerations: the identifier of each value, in order.
    std::vector<const char*> EnumNames{};
    // Class kind: the class that the object must be or derive from.
    const System::TMetaClass* (*ClassRef)() = nullptr;
    // Integers with named values (TColor): identifier to value and back; null when there are none.
    bool (*IdentToInt)(const std::string& ident, std::int64_t& value) = nullptr;
    bool (*IntToIdent)(std::int64_t value, std::string& ident) = nullptr;
    // Integers whose range has holes (TColor): whether a value in the range is one of the type's.
    bool (*IsValid)(std::int64_t value) = nullptr;
};

PACKAGE const TTypeInfo* IntegerTypeInfo();  // signed 32-bit, "Integer"
PACKAGE const TTypeInfo* BooleanTypeInfo();  // enumeration False, True, "Boolean"
PACKAGE const TTypeInfo* AnsiStringTypeInfo();
// Type information of a class-typed property; one object per class.
PACKAGE const TTypeInfo* ClassTypeInfo(const char* name, const System::TMetaClass* (*classRef)());

enum class TAccessKind { Field, Method };
enum class TStoredKind { Always, Never, Predicate };

struct PACKAGE TPropInfo {
    const char* Name;
    const TTypeInfo* PropType;
    TAccessKind ReadKind;
    TAccessKind WriteKind;
    // The access's own name as the designer shows it: the member or the method ("SetActive").
    const char* ReadName;
    const char* WriteName;
    TStoredKind Stored = TStoredKind::Always;
    const char* StoredName = nullptr;  // the predicate's name
    std::function<bool(const TObject&)> StoredPredicate{};
    std::optional<std::int64_t> Default{};  // ordinals only

    // Exactly one pair is set, by the kind of PropType.
    std::function<std::int64_t(const TObject&)> GetOrd{};
    std::function<void(TObject&, std::int64_t)> SetOrd{};
    std::function<AnsiString(const TObject&)> GetStr{};
    std::function<void(TObject&, const AnsiString&)> SetStr{};
    std::function<TObject*(const TObject&)> GetObject{};
    std::function<void(TObject&, TObject*)> SetObject{};
};

struct PACKAGE TPropList {
    std::vector<TPropInfo> Items;
};

// Every published property of the class, the base classes' first, in declaration order.
PACKAGE std::vector<const TPropInfo*> GetPropList(const System::TMetaClass* metaClass);
// Null when the class publishes no property of that name (case-insensitive, as identifiers are).
PACKAGE const TPropInfo* FindPropInfo(const System::TMetaClass* metaClass, const std::string& name);
// Raises EPropertyError naming the class and the property when there is none.
PACKAGE const TPropInfo& GetPropInfo(const TObject& instance, const std::string& name);

// Generic access; a value that does not fit the property's type (an int out of 32-bit range, an
// unknown enumeration name, an object of the wrong class, a wrong kind) raises
// EPropertyConvertError naming property and value, and nothing is written.
PACKAGE std::int64_t GetOrdProp(const TObject& instance, const std::string& name);
PACKAGE void SetOrdProp(TObject& instance, const std::string& name, std::int64_t value);
PACKAGE std::string GetEnumProp(const TObject& instance, const std::string& name);
PACKAGE void SetEnumProp(TObject& instance, const std::string& name, const std::string& ident);
PACKAGE AnsiString GetStrProp(const TObject& instance, const std::string& name);
PACKAGE void SetStrProp(TObject& instance, const std::string& name, const AnsiString& value);
PACKAGE TObject* GetObjectProp(const TObject& instance, const std::string& name);
PACKAGE void SetObjectProp(TObject& instance, const std::string& name, TObject* value);
// Ordinal values of a property as text ("True", "clRed", "-5") and back, by its type.
PACKAGE std::string OrdToText(const TPropInfo& prop, std::int64_t value);
PACKAGE std::int64_t TextToOrd(const TPropInfo& prop, const std::string& text);

// The Stored column: always, never, or what the predicate answers for this instance.
PACKAGE bool IsStoredProp(const TObject& instance, const TPropInfo& prop);
// The designer's rule for writing a value: stored, and not an ordinal equal to its default.
PACKAGE bool ShouldWriteProp(const TObject& instance, const TPropInfo& prop);

namespace Detail {

template <class T>
constexpr bool IsOrdinal = std::is_integral_v<T> || std::is_enum_v<T>;

template <class T>
constexpr bool IsAtomic = false;
template <class T>
constexpr bool IsAtomic<std::atomic<T>> = true;

template <auto Access>
struct AccessTraits;
template <class C, class T, T C::*Member>
requires(!std::is_function_v<T> && !IsAtomic<T>) struct AccessTraits<Member> {
    using Class = C;
    using Value = T;
    static constexpr TAccessKind Kind = TAccessKind::Field;
    static T Read(const C& object) { return object.*Member; }
    static void Write(C& object, const T& value) { object.*Member = value; }
};
// A member that another thread reads (a worker's interval) is an atomic; it reads and writes as its value.
template <class C, class T, std::atomic<T> C::*Member>
struct AccessTraits<Member> {
    using Class = C;
    using Value = T;
    static constexpr TAccessKind Kind = TAccessKind::Field;
    static T Read(const C& object) { return (object.*Member).load(std::memory_order_relaxed); }
    static void Write(C& object, const T& value) { (object.*Member).store(value, std::memory_order_relaxed); }
};
template <class C, class T, T (C::*Getter)() const>
struct AccessTraits<Getter> {
    using Class = C;
    using Value = std::remove_cvref_t<T>;
    static constexpr TAccessKind Kind = TAccessKind::Method;
    static Value Read(const C& object) { return (object.*Getter)(); }
};
template <class C, class T, void (C::*Setter)(T)>
struct AccessTraits<Setter> {
    using Class = C;
    using Value = std::remove_cvref_t<T>;
    static constexpr TAccessKind Kind = TAccessKind::Method;
    static void Write(C& object, const Value& value) { (object.*Setter)(value); }
};
template <class T>
T* PointerOf(T* value)
{
    return value;
}

}  // namespace Detail

// One row of a property table from its read and write accesses (a member or a method each);
// the value kind (ordinal, AnsiString, object pointer) follows from the accesses' type.
template <auto Read, auto Write>
TPropInfo MakeProp(const char* name, const TTypeInfo* type, const char* readName, const char* writeName,
                   std::optional<std::int64_t> defaultValue = std::nullopt)
{
    using R = Detail::AccessTraits<Read>;
    using W = Detail::AccessTraits<Write>;
    using C = typename R::Class;
    using V = typename R::Value;
    static_assert(std::is_same_v<V, typename W::Value>, "read and write accesses disagree on the type");
    TPropInfo info{name, type, R::Kind, W::Kind, readName, writeName};
    info.Default = defaultValue;
    if constexpr (Detail::IsOrdinal<V>) {
        info.GetOrd = [](const TObject& o) { return static_cast<std::int64_t>(R::Read(static_cast<const C&>(o))); };
        info.SetOrd = [](TObject& o, std::int64_t v) { W::Write(static_cast<C&>(o), static_cast<V>(v)); };
    } else if constexpr (std::is_same_v<V, AnsiString>) {
        info.GetStr = [](const TObject& o) { return R::Read(static_cast<const C&>(o)); };
        info.SetStr = [](TObject& o, const AnsiString& v) { W::Write(static_cast<C&>(o), v); };
    } else {
        static_assert(std::is_pointer_v<V>, "unsupported property type");
        using Target = std::remove_pointer_t<V>;
        info.GetObject = [](const TObject& o) -> TObject* { return R::Read(static_cast<const C&>(o)); };
        info.SetObject = [](TObject& o, TObject* v) { W::Write(static_cast<C&>(o), dynamic_cast<Target*>(v)); };
    }
    return info;
}

// Marks a row as stored by a predicate of the instance (IsColorStored).
PACKAGE TPropInfo StoredBy(TPropInfo info, const char* predicateName, std::function<bool(const TObject&)> predicate);
PACKAGE TPropInfo NeverStored(TPropInfo info);

void PACKAGE Initialize();
void PACKAGE Finalize();

}  // namespace Typinfo
