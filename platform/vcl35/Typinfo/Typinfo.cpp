/*
 * Finds the published properties of a class by name, and reads, writes and converts their values
 * through the functions in their TPropInfo rows. Each class may supply rows of its own and links
 * to its parent, so a lookup walks that chain. The accessors that take a name find the row, check
 * that it has the functions needed, check a value to be written, and only then call the setter, so
 * a refused value leaves the object as it was. The pointers and references handed out lead into
 * the classes' own row lists and last no longer than those do.
 */
#include <quorventa/Typinfo.hpp>

#include <charconv>
#include <limits>
#include <map>
#include <mutex>

#include <quorventa/UnitCounter.hpp>

namespace Typinfo {

using Sysutils::SameText;
using Sysutils::EInvalidOperation;
using Sysutils::EPropertyConvertError;
using Sysutils::EPropertyError;

// One static description, so that each call gives the same address. Its range is that of a signed
// 32-bit integer, although ordinals travel as std::int64_t; CheckRange relies on it to refuse
// 2147483648.
const TTypeInfo* IntegerTypeInfo()
{
    static const TTypeInfo info{.Name = "Integer",
                                .Kind = TTypeKind::Integer,
                                .MinValue = std::numeric_limits<std::int32_t>::min(),
                                .MaxValue = std::numeric_limits<std::int32_t>::max()};
    return &info;
}

// EnumNames is indexed by the value itself, so "False" has to come first to stand for 0.
const TTypeInfo* BooleanTypeInfo()
{
    static const TTypeInfo info{.Name = "Boolean",
                                .Kind = TTypeKind::Enumeration,
                                .MinValue = 0,
                                .MaxValue = 1,
                                .EnumNames = {"False", "True"}};
    return &info;
}

const TTypeInfo* AnsiStringTypeInfo()
{
    static const TTypeInfo info{.Name = "AnsiString", .Kind = TTypeKind::String};
    return &info;
}

// Gives the one description kept under a name, made on the first call. Entries are never erased,
// so the pointer stays good while the module's static objects live.
const TTypeInfo* ClassTypeInfo(const char* name, const System::TMetaClass* (*classRef)())
{
    if (!name || !classRef) throw EInvalidOperation("ClassTypeInfo needs a type name and a class reference");
    static std::mutex mutex;
    // Node-based, so each entry keeps its address and its name's characters.
    static std::map<std::string, TTypeInfo, std::less<>> types;
    // The class references are called while this lock is held, so such a routine must not call
    // ClassTypeInfo itself: the mutex is not recursive.
    std::lock_guard lock(mutex);
    auto found = types.find(std::string_view(name));
    if (found == types.end()) {
        // The entry is made empty and filled afterwards, because Name has to point at the map's
        // own key; the caller's characters may not last.
        found = types.try_emplace(name).first;
        found->second = TTypeInfo{.Name = found->first.c_str(), .Kind = TTypeKind::Class, .ClassRef = classRef};
    }
    // Compared by the class each gives: a module may reach another module's routine through a stub
    // of its own, so two addresses of one routine can differ.
    if (found->second.ClassRef() != classRef())
        throw EInvalidOperation(std::string("Type ") + name + " is already described with another class reference");
    return &found->second;
}

namespace {

// The walk goes up the Parent links and puts each class in front of those before it, so the root
// ends up first and metaClass last.
std::vector<const System::TMetaClass*> ChainFromRoot(const System::TMetaClass* metaClass)
{
    std::vector<const System::TMetaClass*> chain;
    for (const System::TMetaClass* meta = metaClass; meta; meta = meta->Parent) chain.insert(chain.begin(), meta);
    return chain;
}

void CheckClassGiven(const System::TMetaClass* metaClass)
{
    if (!metaClass) throw EPropertyError("No class given to look up its properties");
}

}  // namespace

// Lists the rows of ancestors before those of descendants. A property published again further down
// appears once for each publication, whereas FindPropInfo picks a single row.
std::vector<const TPropInfo*> GetPropList(const System::TMetaClass* metaClass)
{
    CheckClassGiven(metaClass);
    std::vector<const TPropInfo*> props;
    for (const System::TMetaClass* meta : ChainFromRoot(metaClass)) {
        const TPropList* own = meta->OwnProperties ? meta->OwnProperties() : nullptr;
        if (!own) continue;
        // Bound by reference, since the address of a copy would be dead after its pass through the
        // loop.
        for (const TPropInfo& prop : own->Items) props.push_back(&prop);
    }
    return props;
}

// From the most derived class's last row backwards, so that a re-published row wins.
const TPropInfo* FindPropInfo(const System::TMetaClass* metaClass, const std::string& name)
{
    CheckClassGiven(metaClass);
    for (const System::TMetaClass* meta = metaClass; meta; meta = meta->Parent) {
        const TPropList* own = meta->OwnProperties ? meta->OwnProperties() : nullptr;
        if (!own) continue;
        for (auto row = own->Items.rbegin(); row != own->Items.rend(); ++row)
            if (SameText(row->Name, name)) return &*row;
    }
    // An unknown name is an ordinary outcome here; GetPropInfo is the one that turns it into an
    // exception.
    return nullptr;
}

const TPropInfo& GetPropInfo(const TObject& instance, const std::string& name)
{
    const TPropInfo* prop = FindPropInfo(instance.ClassType(), name);
    if (!prop) throw EPropertyError(instance.ClassName().str() + " has no property " + name);
    return *prop;
}

namespace {

[[noreturn]] void ThrowWrongKind(const TPropInfo& prop, const char* wanted)
{
    throw EPropertyConvertError(std::string("Property ") + prop.Name + " is of type " + prop.PropType->Name + ", not " +
                                wanted);
}

[[noreturn]] void ThrowOutOfRange(const TPropInfo& prop, const std::string& value)
{
    throw EPropertyConvertError("Value " + value + " is out of range for property " + prop.Name + " (" +
                                std::to_string(prop.PropType->MinValue) + ".." +
                                std::to_string(prop.PropType->MaxValue) + ")");
}

[[noreturn]] void ThrowInvalidValue(const TPropInfo& prop, const std::string& value)
{
    throw EPropertyConvertError("Invalid value " + value + " for property " + prop.Name);
}

// Asks for both functions, so the callers can use either without a check of their own.
const TPropInfo& OrdinalProp(const TPropInfo& prop)
{
    if (!prop.GetOrd || !prop.SetOrd) ThrowWrongKind(prop, "an ordinal");
    return prop;
}

const TPropInfo& EnumProp(const TPropInfo& prop)
{
    if (prop.PropType->Kind != TTypeKind::Enumeration) ThrowWrongKind(prop, "an enumeration");
    return OrdinalProp(prop);
}

// Both ends of the range are allowed. IsValid, where the type has one, is asked afterwards and so
// sees only values within the range.
void CheckRange(const TPropInfo& prop, std::int64_t value)
{
    if (value < prop.PropType->MinValue || value > prop.PropType->MaxValue)
        ThrowOutOfRange(prop, std::to_string(value));
    if (prop.PropType->IsValid && !prop.PropType->IsValid(value)) ThrowInvalidValue(prop, std::to_string(value));
}

const char* EnumName(const TPropInfo& prop, std::int64_t value)
{
    const auto& names = prop.PropType->EnumNames;
    // Checked while still signed: cast first, a value of -1 would become a huge index.
    if (value < 0 || value >= static_cast<std::int64_t>(names.size()))
        throw EPropertyConvertError("Value " + std::to_string(value) + " of property " + prop.Name +
                                    " has no name in " + prop.PropType->Name);
    return names[static_cast<std::size_t>(value)];
}

// The position of the first matching name is the value, so "true" gives 1 for Boolean whatever its
// case.
std::int64_t EnumValue(const TPropInfo& prop, const std::string& ident)
{
    const auto& names = prop.PropType->EnumNames;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (SameText(names[i], ident)) return static_cast<std::int64_t>(i);
    ThrowInvalidValue(prop, ident);
}

// Decimal, or hexadecimal after "$" or "0x", with an optional minus sign.
std::int64_t ParseInteger(const TPropInfo& prop, const std::string& text)
{
    std::string_view digits = text;
    const bool negative = digits.starts_with('-');
    if (negative) digits.remove_prefix(1);
    int base = 10;
    if (digits.starts_with('$')) {
        base = 16;
        digits.remove_prefix(1);
    } else if (digits.starts_with("0x") || digits.starts_with("0X")) {
        base = 16;
        digits.remove_prefix(2);
    }
    // Unsigned, so that it can hold 9223372036854775808, the magnitude of the least 64-bit
    // integer. For an unsigned type from_chars accepts no sign either, so "--5" is invalid.
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
    // On overflow from_chars still moves past all the digits. Twenty nines are therefore reported
    // as out of range, while twenty nines and an "x" are an invalid value.
    if (digits.empty() || end != digits.data() + digits.size() ||
        (error != std::errc{} && error != std::errc::result_out_of_range))
        ThrowInvalidValue(prop, text);
    // The negative side reaches one further: 9223372036854775807 is the limit without a sign,
    // 9223372036854775808 with one.
    const std::uint64_t limit =
        static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + (negative ? 1 : 0);
    if (error == std::errc::result_out_of_range || magnitude > limit) ThrowOutOfRange(prop, text);
    // Negated while unsigned, where wrapping is defined: 5 becomes 2^64 - 5, which converts to -5.
    // Negating the least value as a signed number would overflow.
    return negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
}

}  // namespace

std::int64_t GetOrdProp(const TObject& instance, const std::string& name)
{
    return OrdinalProp(GetPropInfo(instance, name)).GetOrd(instance);
}

void SetOrdProp(TObject& instance, const std::string& name, std::int64_t value)
{
    const TPropInfo& prop = OrdinalProp(GetPropInfo(instance, name));
    // Has to precede the setter, which is handed the value with no other check here.
    CheckRange(prop, value);
    prop.SetOrd(instance, value);
}

std::string GetEnumProp(const TObject& instance, const std::string& name)
{
    const TPropInfo& prop = EnumProp(GetPropInfo(instance, name));
    return EnumName(prop, prop.GetOrd(instance));
}

void SetEnumProp(TObject& instance, const std::string& name, const std::string& ident)
{
    const TPropInfo& prop = EnumProp(GetPropInfo(instance, name));
    prop.SetOrd(instance, EnumValue(prop, ident));
}

AnsiString GetStrProp(const TObject& instance, const std::string& name)
{
    const TPropInfo& prop = GetPropInfo(instance, name);
    // The string and object accessors test only the function they are about to call, so a property
    // without a setter can still be read, unlike an ordinal one.
    if (!prop.GetStr) ThrowWrongKind(prop, "a string");
    return prop.GetStr(instance);
}

void SetStrProp(TObject& instance, const std::string& name, const AnsiString& value)
{
    const TPropInfo& prop = GetPropInfo(instance, name);
    if (!prop.SetStr) ThrowWrongKind(prop, "a string");
    prop.SetStr(instance, value);
}

TObject* GetObjectProp(const TObject& instance, const std::string& name)
{
    const TPropInfo& prop = GetPropInfo(instance, name);
    if (!prop.GetObject) ThrowWrongKind(prop, "an object");
    return prop.GetObject(instance);
}

void SetObjectProp(TObject& instance, const std::string& name, TObject* value)
{
    const TPropInfo& prop = GetPropInfo(instance, name);
    // ClassRef is needed besides the setter, as it gives the class the value is tested against.
    if (!prop.SetObject || !prop.PropType->ClassRef) ThrowWrongKind(prop, "an object");
    const System::TMetaClass* wanted = prop.PropType->ClassRef();
    // Null skips the class test and goes on to the setter.
    if (value && !value->InheritsFrom(wanted))
        throw EPropertyConvertError(std::string("Cannot set property ") + prop.Name + " to a " +
                                    value->ClassName().str() + ": it takes a " + wanted->ClassName);
    prop.SetObject(instance, value);
}

// Counterpart of TextToOrd: an enumeration gives its name, an integer its identifier if it has one
// and decimal digits otherwise. Other kinds are refused.
std::string OrdToText(const TPropInfo& prop, std::int64_t value)
{
    switch (prop.PropType->Kind) {
    case TTypeKind::Enumeration:
        return EnumName(prop, value);
    case TTypeKind::Integer: {
        std::string ident;
        if (prop.PropType->IntToIdent && prop.PropType->IntToIdent(value, ident)) return ident;
        return std::to_string(value);
    }
    default:
        ThrowWrongKind(prop, "an ordinal");
    }
}

std::int64_t TextToOrd(const TPropInfo& prop, const std::string& text)
{
    switch (prop.PropType->Kind) {
    case TTypeKind::Enumeration:
        return EnumValue(prop, text);
    case TTypeKind::Integer: {
        std::int64_t value = 0;
        // The type's identifiers are tried first, then numbers, so "$FF" gives 255 unless
        // IdentToInt knows that text. The range check below covers both ways, as an identifier
        // could stand for a value outside it.
        if (!(prop.PropType->IdentToInt && prop.PropType->IdentToInt(text, value))) value = ParseInteger(prop, text);
        CheckRange(prop, value);
        return value;
    }
    default:
        ThrowWrongKind(prop, "an ordinal");
    }
}

bool IsStoredProp(const TObject& instance, const TPropInfo& prop)
{
    switch (prop.Stored) {
    case TStoredKind::Never:
        return false;
    case TStoredKind::Predicate:
        return prop.StoredPredicate(instance);
    default:
        return true;
    }
}

// Decides whether a property's value has to be saved. A default counts only for a row that has
// both GetOrd and Default, so string and object properties are written whenever they are stored.
// The stored test comes first, and the getter is not called for a property that fails it.
bool ShouldWriteProp(const TObject& instance, const TPropInfo& prop)
{
    if (!IsStoredProp(instance, prop)) return false;
    return !(prop.GetOrd && prop.Default && prop.GetOrd(instance) == *prop.Default);
}

// Works on its own copy of the row and returns it, so it can wrap a row while a list is being
// built. An empty predicate is refused here because IsStoredProp calls it unchecked.
TPropInfo StoredBy(TPropInfo info, const char* predicateName, std::function<bool(const TObject&)> predicate)
{
    if (!predicateName || !predicate)
        throw EInvalidOperation(std::string("Property ") + info.Name +
                                " needs a named predicate for its Stored column");
    info.Stored = TStoredKind::Predicate;
    info.StoredName = predicateName;
    info.StoredPredicate = std::move(predicate);
    return info;
}

TPropInfo NeverStored(TPropInfo info)
{
    // Only the kind changes; a predicate set earlier stays in the row but IsStoredProp no longer
    // asks it.
    info.Stored = TStoredKind::Never;
    return info;
}

QV_COUNTING_UNIT_ENTRIES()

}  // namespace Typinfo
