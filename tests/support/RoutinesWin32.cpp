#include "Routines.hpp"

#include <cstdint>
#include <cstring>

namespace QvTest {

namespace {

// jmp dword ptr [address]: FF 25, then the address of the import table's slot.
const void* Target(void (*routine)())
{
    const auto* code = reinterpret_cast<const std::uint8_t*>(routine);
    while (code[0] == 0xFF && code[1] == 0x25) {
        const void* const* slot = nullptr;
        std::memcpy(&slot, code + 2, sizeof slot);
        code = static_cast<const std::uint8_t*>(*slot);
    }
    return code;
}

}  // namespace

bool SameRoutine(void (*first)(), void (*second)()) { return Target(first) == Target(second); }

}  // namespace QvTest
