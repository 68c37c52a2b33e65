#pragma once
// The screenshots xwd writes, read into pictures: ZPixmap images of 24 or 32 bits per pixel on a
// TrueColor visual, or on a DirectColor one through its colours (xwd takes that visual for a
// window that other windows with colour maps of their own cover), pixel values in either byte
// order.
#include <string_view>

#include <quorventa/Graphics.hpp>

namespace QvTest {

// Sizes the picture to the image and fills it with 0x00BBGGRR pixels. A file that is short, claims
// more than it holds or uses a layout this does not read raises Sysutils::EInvalidGraphic naming
// the field, its value and its place, and leaves the picture as it was.
void ReadXwd(std::string_view bytes, Graphics::TBitmap& picture);

}  // namespace QvTest
