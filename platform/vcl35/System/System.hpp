#pragma once
// Base types every unit uses: the 8-bit string, the root object and class references.
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include <quorventa/Sysutils.hpp>

namespace Classes {
class TComponent;
}
namespace Typinfo {
struct TPropList;
}

namespace System {

// A string of 8-bit characters (read as Windows-1252 where text is drawn), indexed from 1.
class PACKAGE AnsiString {
public:
    AnsiString();
    AnsiString(const char* text);
    AnsiString(std::string text);
    AnsiString(std::string_view text);

    int Length() const { return static_cast<int>(text_.size()); }
    bool IsEmpty() const { return text_.empty(); }
    // 1-based; an index outside 1..Length() raises ERangeError.
    char& operator[](const int index);
    char operator[](const int index) const;

    const char* c_str() const { return text_.c_str(); }
    const std::string& str() const { return text_; }
    operator std::string_view() const { return text_; }

    AnsiString& operator+=(const AnsiString& other);
    friend AnsiString operator+(AnsiString left, const AnsiString& right) { return left += right; }
    friend bool operator==(const AnsiString&, const AnsiString&) = default;
    // Spelled out: not every standard library orders std::string with <=> yet.
    friend std::strong_ordering operator<=>(const AnsiString& left, const AnsiString& right)
    {
        return left.text_.compare(right.text_) <=> 0;
    }

private:
    std::string text_;
};

// UTF-8 to Windows-1252; a character without an 8-bit form raises EConvertError naming it.
PACKAGE AnsiString Utf8ToAnsi(std::string_view utf8);
// Windows-1252 to UTF-8; the five codes that Windows-1252 leaves undefined map to U+FFFD.
PACKAGE std::string AnsiToUtf8(const AnsiString& text);
// The Unicode code point that a Windows-1252 byte stands for (0 for the undefined codes).
PACKAGE char32_t Cp1252ToUnicode(unsigned char code);

class TObject;

// A class reference: what the designer and streaming know of a class without touching its members.
struct PACKAGE TMetaClass {
    const char* ClassName;
    const char* UnitName;
    const TMetaClass* Parent;
    // The virtual constructor that takes an owner; null for classes that are not components.
    Classes::TComponent* (*Create)(Classes::TComponent* owner);
    // Published properties declared by this class alone, in declaration order; null for none.
    const Typinfo::TPropList* (*OwnProperties)();

    bool InheritsFrom(const TMetaClass* other) const;
};

class PACKAGE TObject {
public:
    TObject();
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject();

    // Message entry point: a class that handles messages overrides it and passes on what it does
    // not handle to its base; TObject::Dispatch ends the walk in DefaultHandler.
    virtual void Dispatch(void* message);
    virtual void DefaultHandler(void* message);

    virtual const TMetaClass* ClassType() const;
    static const TMetaClass* StaticClass();
    AnsiString ClassName() const { return ClassType()->ClassName; }
    bool InheritsFrom(const TMetaClass* other) const { return ClassType()->InheritsFrom(other); }
};

void PACKAGE Initialize();
void PACKAGE Finalize();

}  // namespace System

// Declares a class reference, exported with its module; QV_DEFINE_CLASS gives it its data in one
// source file. Internal classes of a module use QV_DECLARE_INTERNAL_CLASS.
#define QV_DECLARE_CLASS_WITH(Visibility)                            \
public:                                                              \
    Visibility const System::TMetaClass* ClassType() const override; \
    Visibility static const System::TMetaClass* StaticClass()

#define QV_DECLARE_CLASS() QV_DECLARE_CLASS_WITH(PACKAGE)
#define QV_DECLARE_INTERNAL_CLASS() QV_DECLARE_CLASS_WITH(QV_INTERNAL)

#define QV_DEFINE_CLASS(Class, Base, Unit, Creator, Properties)                                       \
    const System::TMetaClass* Class::StaticClass()                                                    \
    {                                                                                                 \
        static const System::TMetaClass meta{#Class, Unit, Base::StaticClass(), Creator, Properties}; \
        return &meta;                                                                                 \
    }                                                                                                 \
    const System::TMetaClass* Class::ClassType() const { return StaticClass(); }
