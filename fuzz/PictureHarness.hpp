#pragma once
// The picture readers: a refused file leaves the picture as it was; an accepted one holds plain
// 0x00BBGGRR pixels and comes back unchanged from a write and a read in the same format.
#include <cstdint>
#include <sstream>
#include <string>

#include <quorventa/Graphics.hpp>
#include <quorventa/Sysutils.hpp>

#include "FuzzHarness.hpp"

namespace QvFuzz {

using TLoad = void (Graphics::TBitmap::*)(std::istream&);
using TSave = void (Graphics::TBitmap::*)(std::ostream&) const;

constexpr std::uint32_t Marker = 0x00123456;

inline bool SamePixels(const Graphics::TBitmap& a, const Graphics::TBitmap& b)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) return false;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
            if (a.ScanLine(y)[x] != b.ScanLine(y)[x]) return false;
    return true;
}

// Drawn with transparency onto a picture of the marker, every pixel shows either the marker (a
// clear pixel, or one of the transparent colour) or its own colour, which is then not that one.
inline void RequireDrawnOpaque(Graphics::TBitmap& picture)
{
    Graphics::TBitmap board;
    board.SetSize(picture.GetWidth(), picture.GetHeight());
    for (int y = 0; y < board.GetHeight(); ++y)
        for (int x = 0; x < board.GetWidth(); ++x) board.ScanLine(y)[x] = Marker;
    picture.SetTransparent(true);
    board.GetCanvas()->Draw(0, 0, &picture);
    picture.SetTransparent(false);
    const auto key = static_cast<std::uint32_t>(picture.GetTransparentColor());
    for (int y = 0; y < board.GetHeight(); ++y)
        for (int x = 0; x < board.GetWidth(); ++x) {
            const std::uint32_t drawn = board.ScanLine(y)[x];
            Require(drawn == Marker || (drawn == picture.ScanLine(y)[x] && drawn != key),
                    "a pixel drawn with transparency is neither undrawn nor its own");
        }
}

inline void RequirePlainPixels(const Graphics::TBitmap& picture)
{
    for (int y = 0; y < picture.GetHeight(); ++y)
        for (int x = 0; x < picture.GetWidth(); ++x)
            Require((picture.ScanLine(y)[x] & 0xFF000000u) == 0, "a pixel with its top byte set");
}

inline void FuzzPictureReader(const std::uint8_t* data, std::size_t size, TLoad load, TSave save)
{
    Graphics::TBitmap picture;
    picture.SetSize(1, 1);
    picture.ScanLine(0)[0] = Marker;
    std::istringstream input(std::string(reinterpret_cast<const char*>(data), size));
    if (Refuses<Sysutils::EInvalidGraphic, Sysutils::EOutOfResources>([&] { (picture.*load)(input); })) {
        Require(picture.GetWidth() == 1 && picture.GetHeight() == 1 && picture.ScanLine(0)[0] == Marker,
                "a refused file changed the picture");
        return;
    }
    RequirePlainPixels(picture);
    RequireDrawnOpaque(picture);
    std::stringstream written;
    (picture.*save)(written);
    Graphics::TBitmap again;
    (again.*load)(written);
    Require(SamePixels(picture, again), "the picture changed when written and read again");
}

}  // namespace QvFuzz
