#pragma once
// What code that builds or uses the modules spells differently on each target; here for the web,
// where every module is a static library of the one program that links them: nothing is exported,
// and what each module would export under a plain name stays inside it, so that the three
// modules' entries do not clash. The program starts the units through the unit tables.
#include <array>
#include <cstdint>

#define PACKAGE
#define QV_INTERNAL
#define QV_PACKAGE_ENTRY [[maybe_unused]] static
#define QV_ENTRY_ROUTINE(Module, Reason, Reserved) \
    [[maybe_unused]] static int ModuleEntry(void* Module, std::uint32_t Reason, void* Reserved)
#define QV_HOST_EXPORT
// emscripten's standard library (libc++ 14) has no constexpr std::string or std::vector, so the
// resource builders run when called; nothing calls them for the program's own modules, since a
// page reads no module files and the modules carry no resources.
#define QV_CONSTEXPR_CONTAINERS inline
#define QV_MODULE_RESOURCE_BYTES(Build) (static_cast<void>(&Build), std::array<std::uint8_t, 0>{})
