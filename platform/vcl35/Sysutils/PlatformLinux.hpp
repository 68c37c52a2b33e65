#pragma once
// What code that builds or uses the modules spells differently on each target; here for Linux,
// where an ELF module exports what has default visibility.
#include <cstdint>

#define PACKAGE __attribute__((visibility("default")))
// Members of an exported class that stay inside their module.
#define QV_INTERNAL __attribute__((visibility("hidden")))
// A module's entry routine, given parameter names (or none): the ELF entry address (qv_add_package
// links with -e ModuleEntry), which the package loader calls after mapping the module and before
// unmapping it. Not exported.
// A module's plain-named package entries, Initialize and Finalize, which the loader looks up.
#define QV_PACKAGE_ENTRY PACKAGE
#define QV_ENTRY_ROUTINE(Module, Reason, Reserved) int ModuleEntry(void* Module, std::uint32_t Reason, void* Reserved)
// What a program exports for the modules it loads to call back (linked with --dynamic-list).
#define QV_HOST_EXPORT __attribute__((visibility("default")))
// Functions that build std::string and std::vector values while a module compiles (its resources):
// the standard library makes both constexpr, so a module's resource section is filled by the
// compiler and a fault in a definition stops the compilation.
#define QV_CONSTEXPR_CONTAINERS constexpr
#define QV_MODULE_RESOURCE_BYTES(Build) ::Resources::FreezeBytes<Build>()
