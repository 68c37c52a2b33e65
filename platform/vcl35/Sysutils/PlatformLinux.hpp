#pragma once
// What code that builds or uses the modules spells differently on each target; here for Linux,
// where an ELF module exports what has default visibility.
#define PACKAGE __attribute__((visibility("default")))
// Members of an exported class that stay inside their module.
#define QV_INTERNAL __attribute__((visibility("hidden")))
