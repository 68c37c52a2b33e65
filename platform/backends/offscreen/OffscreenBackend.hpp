#pragma once
// The default backend, for tests and rendering: every window surface is a pixel buffer kept in
// memory and shown nowhere. Only the windowing unit includes this, to make its default backend.
#include <memory>

#include "Windows.hpp"

namespace Offscreen {

std::unique_ptr<Windows::TWindowBackend> CreateBackend();

}  // namespace Offscreen
