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
// A module's plain-named package entries, Initialize and Finalize, which the loader looks up.
#define QV_PACKAGE_ENTRY PACKAGE
// A module's entry routine, given parameter names (or none): DllMain, which the system calls while
// it maps and unmaps the module, and for every thread that starts or ends. Not exported.
#define QV_ENTRY_ROUTINE(Module, Reason, Reserved) \
    int __stdcall DllMain(void* Module, unsigned long Reason, void* Reserved)
// What a program exports for the modules it loads to call back (they link with its import library).
#define QV_HOST_EXPORT __declspec(dllexport)
// Functions that build std::string and std::vector values while a module compiles (its resources):
// the standard library makes both constexpr, so a module's resource section is filled by the
// compiler and a fault in a definition stops the compilation.
#define QV_CONSTEXPR_CONTAINERS constexpr
#define QV_MODULE_RESOURCE_BYTES(Build) ::Resources::FreezeBytes<Build>()
