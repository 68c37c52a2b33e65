/*
 * Defines the constructor and destructors that the exception classes only declare, and expands the
 * unit's entry macro.
 */
#include <quorventa/Sysutils.hpp>

#include <quorventa/UnitCounter.hpp>

namespace Sysutils {

// std::runtime_error keeps the text and Message() rebuilds it from what(), so anything after an
// embedded null character is not returned.
Exception::Exception(const std::string& message) : std::runtime_error(message) {}
Exception::~Exception() = default;

// Out-of-line destructors anchor each class's type information in this module.
EConvertError::~EConvertError() = default;
// QV_EXCEPTION_CLASS only declares the destructor, so a class added there needs its line here or
// the program fails to link.
ERangeError::~ERangeError() = default;
EOutOfResources::~EOutOfResources() = default;
EPixelBudgetExceeded::~EPixelBudgetExceeded() = default;
EInvalidGraphic::~EInvalidGraphic() = default;
EInvalidOperation::~EInvalidOperation() = default;
EComponentError::~EComponentError() = default;
EClassNotFound::~EClassNotFound() = default;
EPropertyError::~EPropertyError() = default;
EPropertyConvertError::~EPropertyConvertError() = default;
EStreamError::~EStreamError() = default;
EReadError::~EReadError() = default;
EWriteError::~EWriteError() = default;
EFOpenError::~EFOpenError() = default;
EFCreateError::~EFCreateError() = default;
EDamagedFile::~EDamagedFile() = default;
EFontError::~EFontError() = default;
EThread::~EThread() = default;
EPackageError::~EPackageError() = default;
EDisplayError::~EDisplayError() = default;

QV_COUNTING_UNIT_ENTRIES()

}  // namespace Sysutils
