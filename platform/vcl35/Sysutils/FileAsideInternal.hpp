#pragma once
// Internal header of the files written aside: not installed, for the unit's own tests.
#include <quorventa/Platform.hpp>

namespace Sysutils::Detail {

// While one lives, files written aside on Linux are named beside their target as where the file
// system holds no anonymous file; elsewhere it changes nothing.
class PACKAGE TNamedTemporariesOnly {
public:
    TNamedTemporariesOnly();
    ~TNamedTemporariesOnly();
    TNamedTemporariesOnly(const TNamedTemporariesOnly&) = delete;
    TNamedTemporariesOnly& operator=(const TNamedTemporariesOnly&) = delete;
};

}  // namespace Sysutils::Detail
