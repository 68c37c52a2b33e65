#pragma once
// The common-controls unit the package data names; the layer has no use for it: it holds only its entry pair.
#include <quorventa/Sysutils.hpp>

namespace Commctrl {

void PACKAGE Initialize();
void PACKAGE Finalize();

}  // namespace Commctrl
