// Internal to vcl35.bpl; not installed.
#pragma once
// The FreeType half of the font engine, which Linux (fontconfig finds the face's file) and the web
// (the faces are in the program's data) share: each face opened once, every glyph drawn in
// monochrome, the style the face lacks made from its outlines. Internal to the Graphics unit.
#include <map>
#include <memory>
#include <span>
#include <string>
#include <utility>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "FontEngineInternal.hpp"

namespace Graphics::FontEngine {

// The face chosen for a request: a file, or bytes in memory that File names. What of the
// requested style the face lacks is made from its outlines.
struct TFaceMatch {
    std::string File;
    int Index = 0;
    std::span<const unsigned char> Bytes;
    bool SynthesizeBold = false;
    bool SynthesizeItalic = false;
    std::string Describe() const { return File + " (face " + std::to_string(Index) + ")"; }
};

// Raises EFontError naming the call, its subject and FreeType's error.
void CheckFreeType(FT_Error error, const char* call, const std::string& subject);

class TFreeTypeFaces {
public:
    TFreeTypeFaces();

    // Opened on first use; a face without outlines raises EFontError.
    FT_Face Face(const TFaceMatch& match);
    // Negative heights are the em in pixels and 0 is the default size; a positive height is the
    // cell, so the largest em whose whole line fits in it is chosen.
    std::shared_ptr<const TSizedFont> Build(const TFontKey& key, TFaceMatch match);

private:
    struct TLibraryDeleter {
        void operator()(FT_Library library) const { FT_Done_FreeType(library); }
    };
    struct TFaceDeleter {
        void operator()(FT_Face face) const { FT_Done_Face(face); }
    };

    std::unique_ptr<FT_LibraryRec_, TLibraryDeleter> library_;
    std::map<std::pair<std::string, int>, std::unique_ptr<FT_FaceRec_, TFaceDeleter>> faces_;
};

}  // namespace Graphics::FontEngine
