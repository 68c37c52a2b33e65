#pragma once
// Base types every unit uses: the 8-bit string, the root object and class references.
#include <compare>
#include <cstddef>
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

// A string of bytes in the ANSI code page (GetAnsiCodePage), indexed from 1 by byte.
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

// Code pages by the desktop system's numbers; the single-byte ones are Windows-1250 (Central
// European), 1251 (Cyrillic), 1252 (Western) and 1253 (Greek).
constexpr int CodePageUtf8 = 65001;

// The process's ANSI code page, in which every AnsiString's bytes are characters. It is
// Windows-1252, or what QV_ANSI_CODEPAGE names, on Linux, and the system's own (GetACP, 1252 where
// the system's is none of the supported ones) on Win32, unless the program sets one. Set it before
// the units start, or on the UI thread while no text is drawn elsewhere; strings already held stay
// the bytes they are. Raises EConvertError for a code page other than 1250..1253 and 65001.
PACKAGE int GetAnsiCodePage();
PACKAGE void SetAnsiCodePage(int codePage);
// A code page by name: its number, "cp1251", "windows-1251", "utf-8" or "utf8", in any case.
// Raises EConvertError naming name and the supported pages.
PACKAGE int CodePageOfName(std::string_view name);
// "Windows-1252", "UTF-8".
PACKAGE std::string CodePageName(int codePage);
// The code point of a byte of a single-byte code page; 0 for the codes the page leaves undefined.
PACKAGE char32_t SingleByteCharacter(int codePage, unsigned char code);

// The character of text at offset in codePage as a code point, offset moved past it. An undefined
// code, and in UTF-8 a broken sequence (the longest start of one that could have been whole), read
// as one U+FFFD; nothing past the text's end is read.
PACKAGE char32_t NextCharacter(std::string_view text, std::size_t& offset, int codePage);
// "U+00DF".
PACKAGE std::string CodePointName(char32_t code);
// The characters of text in the ANSI code page.
PACKAGE std::size_t CharacterCount(std::string_view text);

// UTF-8 to the ANSI code page; a character without a form there raises EConvertError naming it,
// and so does a broken UTF-8 sequence.
PACKAGE AnsiString Utf8ToAnsi(std::string_view utf8);
// Whether text is well-formed UTF-8, as Utf8ToAnsi reads it.
PACKAGE bool IsUtf8(std::string_view text);
// The ANSI code page to UTF-8; undefined codes and broken sequences become U+FFFD.
PACKAGE std::string AnsiToUtf8(const AnsiString& text);
// The code point's UTF-8 bytes after out's.
PACKAGE void AppendUtf8(std::string& out, char32_t code);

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
