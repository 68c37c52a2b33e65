/*
 * Implements the byte string's checked access and the root of the class references. Class tests
 * climb Parent links up to TObject's, which is null. They compare addresses, so a class must have
 * a single TMetaClass.
 */
#include <quorventa/System.hpp>

#include <quorventa/UnitCounter.hpp>

namespace System {

AnsiString::AnsiString() = default;
AnsiString::AnsiString(const char* text) : text_(text ? text : "") {}
AnsiString::AnsiString(std::string text) : text_(std::move(text)) {}
AnsiString::AnsiString(std::string_view text) : text_(text) {}

namespace {

[[noreturn]] void ThrowIndexError(int index, int length)
{
    throw Sysutils::ERangeError("AnsiString index " + std::to_string(index) + " is outside 1.." +
                                std::to_string(length));
}

}  // namespace

char& AnsiString::operator[](const int index)
{
    // Checked before the subtraction: index 0 would become -1 and wrap to a huge size_t. In an
    // empty string even index 1 raises.
    if (index < 1 || index > Length()) ThrowIndexError(index, Length());
    return text_[static_cast<std::size_t>(index - 1)];
}

char AnsiString::operator[](const int index) const
{
    if (index < 1 || index > Length()) ThrowIndexError(index, Length());
    return text_[static_cast<std::size_t>(index - 1)];
}

AnsiString& AnsiString::operator+=(const AnsiString& other)
{
    text_ += other.text_;
    return *this;
}

bool TMetaClass::InheritsFrom(const TMetaClass* other) const
{
    // Starts at this class itself, so a class inherits from itself; a null other matches nothing
    // and gives false.
    for (const TMetaClass* meta = this; meta; meta = meta->Parent)
        if (meta == other) return true;
    return false;
}

TObject::TObject() = default;
TObject::~TObject() = default;

void TObject::Dispatch(void* message) { DefaultHandler(message); }
void TObject::DefaultHandler(void*) {}

const TMetaClass* TObject::StaticClass()
{
    // Built on the first call, so derived classes' StaticClass can ask for it in any order of
    // static initialization.
    static const TMetaClass meta{"TObject", "System", nullptr, nullptr, nullptr};
    return &meta;
}

const TMetaClass* TObject::ClassType() const { return StaticClass(); }

QV_COUNTING_UNIT_ENTRIES()

}  // namespace System
