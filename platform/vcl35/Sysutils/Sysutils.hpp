#pragma once
// Exception classes of the layer. Messages are plain UTF-8 so that this unit depends on nothing else.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include <quorventa/Platform.hpp>

namespace Sysutils {

class PACKAGE Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message);
    ~Exception() override;
    std::string Message() const { return what(); }
};

#define QV_EXCEPTION_CLASS(Name, Base)                     \
    class PACKAGE Name : public Base {                     \
    public:                                                \
        using Base::Base;                                  \
        ~Name() override;                                  \
    }

QV_EXCEPTION_CLASS(EConvertError, Exception);
QV_EXCEPTION_CLASS(ERangeError, Exception);
QV_EXCEPTION_CLASS(EOutOfResources, Exception);
QV_EXCEPTION_CLASS(EInvalidGraphic, Exception);
QV_EXCEPTION_CLASS(EInvalidOperation, Exception);
QV_EXCEPTION_CLASS(EComponentError, Exception);
QV_EXCEPTION_CLASS(EClassNotFound, Exception);
QV_EXCEPTION_CLASS(EPropertyError, Exception);
QV_EXCEPTION_CLASS(EPropertyConvertError, Exception);
QV_EXCEPTION_CLASS(EStreamError, Exception);
QV_EXCEPTION_CLASS(EReadError, EStreamError);
QV_EXCEPTION_CLASS(EWriteError, EStreamError);
QV_EXCEPTION_CLASS(EFOpenError, EStreamError);
QV_EXCEPTION_CLASS(EFontError, Exception);
QV_EXCEPTION_CLASS(EThread, Exception);
QV_EXCEPTION_CLASS(EPackageError, Exception);
QV_EXCEPTION_CLASS(EDisplayError, Exception);

// A name or value as every message writes it: between single quotes, unchanged.
constexpr std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// ASCII only: names of identifiers, resources and packages never fold other characters.
constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

constexpr std::string LowerCase(std::string_view text)
{
    std::string folded(text);
    for (char& c : folded) c = AsciiLower(c);
    return folded;
}

constexpr std::string UpperCase(std::string_view text)
{
    std::string folded(text);
    for (char& c : folded) c = AsciiUpper(c);
    return folded;
}

constexpr bool SameText(std::string_view left, std::string_view right)
{
    if (left.size() != right.size()) return false;
    for (std::size_t i = 0; i < left.size(); ++i)
        if (AsciiLower(left[i]) != AsciiLower(right[i])) return false;
    return true;
}

// File extensions and the like: whether text ends with suffix, regardless of ASCII case.
constexpr bool EndsWithText(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && SameText(text.substr(text.size() - suffix.size()), suffix);
}

// Identifiers are ASCII: a letter or '_', then letters, digits and '_'.
constexpr bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
constexpr bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }

constexpr bool IsValidIdent(std::string_view name)
{
    if (name.empty() || !IsIdentStart(name.front())) return false;
    for (const char c : name.substr(1))
        if (!IsIdentChar(c)) return false;
    return true;
}

// A file written beside its target and renamed over it only once it is complete, so that readers
// see the old file or the new one and a failure leaves the target as it was (or absent).
class PACKAGE TFileAside {
public:
    // Creates the temporary file in the target's folder; EFOpenError names the target.
    explicit TFileAside(std::string target);
    // Removes the temporary file unless Commit moved it into place.
    ~TFileAside();
    TFileAside(const TFileAside&) = delete;
    TFileAside& operator=(const TFileAside&) = delete;

    // The open descriptor of the temporary file, for writers that stream; it stays owned here.
    int Descriptor() const { return fd_; }
    // Writes all of bytes; EWriteError names the target.
    void Write(std::string_view bytes);
    // Flushes, closes and renames the finished file over the target; EWriteError names the target.
    void Commit();

private:
    [[noreturn]] void Fail(const char* what, int error) const;

    std::string target_;
    std::string temporary_;
    int fd_ = -1;
    bool committed_ = false;
};

// The whole of a file's new content, saved through a TFileAside.
PACKAGE void SaveFileAside(const std::string& fileName, std::string_view bytes);

void PACKAGE Initialize();
void PACKAGE Finalize();

}  // namespace Sysutils
