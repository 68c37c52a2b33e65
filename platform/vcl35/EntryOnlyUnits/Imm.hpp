#pragma once
// The input-method unit the package data names; the layer has no use for it: it holds only its entry pair.
#include <quorventa/Sysutils.hpp>

namespace Imm {

void PACKAGE Initialize();
void PACKAGE Finalize();

}  // namespace Imm
