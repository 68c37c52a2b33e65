#pragma once
// Internal, not installed: the 32-bit picture that GDI draws into and the project's code reads and
// writes, shared by the GDI font engine and the Win32 backend. Header-only, for Win32 only.
#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace Graphics::Win32 {

// A top-down DIB section of 32-bit pixels, selected into a memory context of its own for as long
// as it lives. The context is the caller's to draw with; what the caller selects into it must
// outlive this object.
class TDibSection {
public:
    // fail(call) is called with the name of the system call that failed, and must throw.
    template <typename TFail>
    TDibSection(int width, int height, TFail fail) : width_(width), height_(height)
    {
        BITMAPINFO format{};
        format.bmiHeader.biSize = sizeof format.bmiHeader;
        format.bmiHeader.biWidth = width;
        format.bmiHeader.biHeight = -height;  // top row first
        format.bmiHeader.biPlanes = 1;
        format.bmiHeader.biBitCount = 32;
        format.bmiHeader.biCompression = BI_RGB;
        dc_ = ::CreateCompatibleDC(nullptr);
        if (!dc_) fail("CreateCompatibleDC");
        void* bits = nullptr;
        bitmap_ = ::CreateDIBSection(dc_, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!bitmap_) {
            const DWORD error = ::GetLastError();
            ::DeleteDC(dc_);
            ::SetLastError(error);
            fail("CreateDIBSection");
        }
        original_ = ::SelectObject(dc_, bitmap_);
        bits_ = static_cast<std::uint32_t*>(bits);
    }
    ~TDibSection()
    {
        ::SelectObject(dc_, original_);
        ::DeleteObject(bitmap_);
        ::DeleteDC(dc_);
    }
    TDibSection(const TDibSection&) = delete;
    TDibSection& operator=(const TDibSection&) = delete;

    HDC Dc() const { return dc_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // What GDI drew is there once GdiFlush has returned.
    std::uint32_t* Row(int y) const { return bits_ + static_cast<std::ptrdiff_t>(y) * width_; }
    std::size_t PixelCount() const { return static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_); }

private:
    int width_;
    int height_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ original_ = nullptr;
    std::uint32_t* bits_ = nullptr;
};

}  // namespace Graphics::Win32
