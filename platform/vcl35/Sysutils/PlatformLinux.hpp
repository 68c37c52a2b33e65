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
#define QV_ENTRY_ROUTINE(Module, Reason, Reserved) int ModuleEntry(void* Module, std::uint32_t Reason, void* Reserved)
// What a program exports for the modules it loads to call back (linked with --dynamic-list).
#define QV_HOST_EXPORT __attribute__((visibility("default")))
// A function built for each of the widest vector sets and the baseline, the one the processor
// has chosen when the module loads. Not under a sanitizer, whose runtime is not up yet when the
// loader runs the choosing code.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QV_SANITIZED
#endif
#endif
#if defined(__x86_64__) && !defined(QV_SANITIZED) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define QV_VECTOR_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define QV_VECTOR_CLONES
#endif
