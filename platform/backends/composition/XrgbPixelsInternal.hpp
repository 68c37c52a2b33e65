// Internal to the backends with top-level windows; not installed.
#pragma once
// The pixel layout most desktops keep, without the layer's headers, so that code next to a
// system's own headers can use it.
#include <cstdint>

namespace Composition {

// The layer's 0x00BBGGRR as 0x00RRGGBB. Inline, with shifts the compiler knows, so that it can
// vectorize the loop where it is used.
inline void ToXrgb(const std::uint32_t* __restrict from, std::uint32_t* __restrict to, int count)
{
    for (int i = 0; i < count; ++i) to[i] = (from[i] & 0xFF) << 16 | (from[i] & 0xFF00) | ((from[i] >> 16) & 0xFF);
}

}  // namespace Composition
