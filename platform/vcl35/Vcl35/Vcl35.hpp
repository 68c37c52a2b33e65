#pragma once
// The package unit of vcl35.bpl: the module's package entries, unit table and resources. A module
// built against the package puts Units at the head of its own unit table.
#include <array>

#include <quorventa/Classes.hpp>
#include <quorventa/Commctrl.hpp>
#include <quorventa/Controls.hpp>
#include <quorventa/Elffile.hpp>
#include <quorventa/Forms.hpp>
#include <quorventa/Graphics.hpp>
#include <quorventa/Imm.hpp>
#include <quorventa/Messages.hpp>
#include <quorventa/Packages.hpp>
#include <quorventa/Resources.hpp>
#include <quorventa/Sysinit.hpp>
#include <quorventa/System.hpp>
#include <quorventa/Sysutils.hpp>
#include <quorventa/Typinfo.hpp>
#include <quorventa/Windows.hpp>
#include <quorventa/Winspool.hpp>

namespace Vcl35 {

void PACKAGE Initialize();
void PACKAGE Finalize();

// The package's units in initialization order, each after the units it uses.
inline constexpr std::array<Packages::TUnitEntry, 17> Units = {
    QV_UNIT_ENTRY(Sysinit),  QV_UNIT_ENTRY(Sysutils), QV_UNIT_ENTRY(System),    QV_UNIT_ENTRY(Messages),
    QV_UNIT_ENTRY(Typinfo),  QV_UNIT_ENTRY(Classes),  QV_UNIT_ENTRY(Graphics),  QV_UNIT_ENTRY(Windows),
    QV_UNIT_ENTRY(Commctrl), QV_UNIT_ENTRY(Imm),      QV_UNIT_ENTRY(Winspool),  QV_UNIT_ENTRY(Controls),
    QV_UNIT_ENTRY(Forms),    QV_UNIT_ENTRY(Elffile),  QV_UNIT_ENTRY(Resources), QV_UNIT_ENTRY(Packages),
    QV_UNIT_ENTRY(Vcl35),
};

}  // namespace Vcl35
