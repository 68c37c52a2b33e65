#pragma once
// The print-spooler unit the package data names; the layer has no use for it: it holds only its entry pair.
#include <quorventa/Sysutils.hpp>

namespace Winspool {

void PACKAGE Initialize();
void PACKAGE Finalize();

}  // namespace Winspool
