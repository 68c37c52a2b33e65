/*
 * Gives the layer one exception hierarchy: Exception carries its message in std::runtime_error,
 * and the macro produces descendants that inherit its constructor. Their destructors are only
 * declared here, so a class added to the list also needs its destructor defined in one source
 * file, or linking fails.
 */
#pragma once
// Exception classes of the layer. Messages are plain UTF-8 so that this unit depends on nothing else.
#include <stdexcept>
#include <string>

#define PACKAGE __attribute__((visibility("default")))
// Members of an exported class that stay inside their module.
#define QV_INTERNAL __attribute__((visibility("hidden")))

namespace Sysutils {

class PACKAGE Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message);
    ~Exception() override;
    std::string Message() const { return what(); }
};

// The invocation supplies the closing semicolon. A class made here adds no state, so only its type
// tells a handler what went wrong.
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
// A handler for EStreamError catches these three as well, while EPropertyConvertError above is not
// caught as an EPropertyError.
QV_EXCEPTION_CLASS(EReadError, EStreamError);
QV_EXCEPTION_CLASS(EWriteError, EStreamError);
QV_EXCEPTION_CLASS(EFOpenError, EStreamError);
QV_EXCEPTION_CLASS(EFontError, Exception);
QV_EXCEPTION_CLASS(EThread, Exception);
QV_EXCEPTION_CLASS(EPackageError, Exception);

void PACKAGE Initialize();
void PACKAGE Finalize();

}  // namespace Sysutils
