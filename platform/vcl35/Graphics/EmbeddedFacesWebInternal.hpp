// Internal to vcl35.bpl; not installed.
#pragma once
// The faces a web program carries in its data, since a page has no font files: each program links
// one set, made by qv_web_faces (cmake/Web.cmake). Internal to the Graphics unit.
#include <span>

namespace Graphics::FontEngine {

struct TEmbeddedFace {
    const char* File;
    std::span<const unsigned char> Bytes;
};

// The first is the default face, drawn for a family the set does not have.
std::span<const TEmbeddedFace> EmbeddedFaces();

}  // namespace Graphics::FontEngine
