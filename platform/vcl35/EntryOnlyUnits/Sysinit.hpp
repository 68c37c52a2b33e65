#pragma once
// The start-up unit the package data names; start-up is the dynamic linker's here, so it holds only its entry pair.
#include <quorventa/Sysutils.hpp>

namespace Sysinit {

void PACKAGE Initialize();
void PACKAGE Finalize();

}  // namespace Sysinit
