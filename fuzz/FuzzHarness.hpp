#pragma once
// What the fuzz targets share: the platform's units, brought up once on the main thread, and the
// rule that a reader answers malformed input only with the errors it names, each with a message.
// Anything else stops the run, so that libFuzzer keeps the input.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <typeinfo>

#include "PlatformUnits.hpp"

namespace QvFuzz {

[[noreturn]] inline void Finding(const std::string& what)
{
    std::fprintf(stderr, "FINDING: %s\n", what.c_str());
    std::abort();
}

inline void Require(bool holds, const std::string& what)
{
    if (!holds) Finding(what);
}

// The units stay up until the process ends: libFuzzer leaves through exit(), and finalizing them
// from a static destructor would run after the platform's own function-local statics are gone.
inline void StartUp() { [[maybe_unused]] static const auto* units = new QvTest::TPlatformUnits; }

// Looks at the files the process holds open rather than at counts: the sanitizers' symbolizer
// keeps descriptors of its own.
inline void RequireClosed(const std::filesystem::path& file)
{
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (std::filesystem::read_symlink(entry.path(), error) == file)
            Finding("descriptor " + entry.path().filename().string() + " on " + file.string() + " was left open");
    }
}

// True when read refused its input with one of Allowed, false when it accepted it.
template <class... Allowed, class Read>
bool Refuses(Read&& read)
{
    try {
        read();
        return false;
    } catch (const std::exception& error) {
        if (!(dynamic_cast<const Allowed*>(&error) || ...))
            Finding(std::string("unexpected ") + typeid(error).name() + ": " + error.what());
        Require(*error.what() != '\0', std::string(typeid(error).name()) + " without a message");
        return true;
    } catch (...) {
        Finding("an exception that is not a std::exception");
    }
}

}  // namespace QvFuzz

#define QV_FUZZ_START_UP                               \
    extern "C" int LLVMFuzzerInitialize(int*, char***) \
    {                                                  \
        QvFuzz::StartUp();                             \
        return 0;                                      \
    }
