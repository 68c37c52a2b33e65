// Internal to vcl35.bpl; not installed.
#pragma once
// The FreeType half of the font engine, which Linux (fontconfig finds the face's file) and the web
// (the faces are in the program's data) share: each face opened once, every glyph drawn in
// monochrome, the style the face lacks made from its outlines, a character the chosen face lacks
// taken from the target's fallback face. Internal to the Graphics unit.
#include <map>
#include <memory>
#include <mutex>
#include <optional>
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
    std::span<const unsigned char> Bytes{};
    bool SynthesizeBold = false;
    bool SynthesizeItalic = false;
    std::string Describe() const { return File + " (face " + std::to_string(Index) + ")"; }
};

// Raises EFontError naming the call, its subject and FreeType's error.
void CheckFreeType(FT_Error error, const char* call, const std::string& subject);

struct TLibraryDeleter {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct TFaceDeleter {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};

// Faces, their sizes and the target's lists are shared by every sized font, so one call at a time
// uses them: Match and Fallback are called under the engine's lock.
class TFreeTypeEngine {
public:
    TFreeTypeEngine();
    virtual ~TFreeTypeEngine() = default;

    // Negative heights are the em in pixels and 0 is the default size; a positive height is the
    // cell, so the largest em whose whole line fits in it is chosen. A bitmap face is drawn at its
    // first size.
    std::shared_ptr<const TSizedFont> Build(const TFontKey& key);

protected:
    // Opened on first use; a face with neither outlines nor bitmaps raises EFontError.
    FT_Face Face(const TFaceMatch& match);

private:
    // The face for a request that names no font file.
    virtual TFaceMatch Match(const TFontKey& key) = 0;
    // The first face in the target's order of preference for the request that has the character.
    virtual std::optional<TFaceMatch> Fallback(const TFontKey& key, char32_t code) = 0;

    std::shared_ptr<const TSizedFont> BuildAt(const TFontKey& key, FT_Face face, int em, const TFaceMatch& match);
    TGlyph Glyph(const TFontKey& key, int em, const TFaceMatch& chosen, char32_t code);

    std::mutex mutex_;
    std::unique_ptr<FT_LibraryRec_, TLibraryDeleter> library_;
    std::map<std::pair<std::string, int>, std::unique_ptr<FT_FaceRec_, TFaceDeleter>> faces_;
};

}  // namespace Graphics::FontEngine
