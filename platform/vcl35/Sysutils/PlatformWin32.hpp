#pragma once
// What code that builds or uses the modules spells differently on each target; here for Win32,
// where a DLL exports what it declares dllexport and a program imports it. A module's sources are
// compiled with QV_BUILDING_MODULE; inside a module the declarations of the modules it requires
// stay dllexport, and the linker imports what they define, as ELF's default visibility does.
#ifdef QV_BUILDING_MODULE
#define PACKAGE __declspec(dllexport)
#else
#define PACKAGE __declspec(dllimport)
#endif
// The system exports an exported class whole, so a member cannot stay inside its module.
#define QV_INTERNAL
