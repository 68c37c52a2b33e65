#pragma once
// The package unit of inet35.bpl: the module's package entries, unit table and resources. A module
// built against the package puts Units at the head of its own unit table.
#include <array>

#include <quorventa/Packages.hpp>
#include <quorventa/Vcl35.hpp>

#include <quorventa/Syncobjs.hpp>

namespace Inet35 {

void PACKAGE Initialize();
void PACKAGE Finalize();

// The units the package holds itself.
inline constexpr std::array<Packages::TUnitEntry, 2> OwnUnits = {QV_UNIT_ENTRY(Syncobjs), QV_UNIT_ENTRY(Inet35)};
// With the units of the package it requires, in initialization order.
inline constexpr auto Units = Packages::JoinUnits(Vcl35::Units, OwnUnits);

}  // namespace Inet35
