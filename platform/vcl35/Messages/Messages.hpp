#pragma once
// Window messages: the record every handler receives and the numbers the layer uses.
#include <cstdint>

#include <quorventa/Sysutils.hpp>

namespace Messages {

// The message number comes first, as 32 bits, as every handler expects.
struct PACKAGE TMessage {
    std::uint32_t Msg = 0;
    std::intptr_t WParam = 0;
    std::intptr_t LParam = 0;
    std::intptr_t Result = 0;
};

constexpr std::uint32_t WM_NULL = 0x0000;
constexpr std::uint32_t WM_SIZE = 0x0005;
constexpr std::uint32_t WM_PAINT = 0x000F;
constexpr std::uint32_t WM_CLOSE = 0x0010;
constexpr std::uint32_t WM_QUIT = 0x0012;
constexpr std::uint32_t WM_ERASEBKGND = 0x0014;
// The desktop moved or resized a window; LParam points to its new Classes::TRect.
constexpr std::uint32_t WM_WINDOWPOSCHANGED = 0x0047;
constexpr std::uint32_t WM_KEYDOWN = 0x0100;
constexpr std::uint32_t WM_CHAR = 0x0102;
constexpr std::uint32_t WM_USER = 0x0400;

// Messages of the class library itself.
constexpr std::uint32_t CM_BASE = 0xB000;
constexpr std::uint32_t CM_COLORCHANGED = CM_BASE + 1;
constexpr std::uint32_t CM_PARENTCOLORCHANGED = CM_BASE + 2;
constexpr std::uint32_t CM_VISIBLECHANGED = CM_BASE + 3;
// A call posted to run on the UI thread (TApplication::Post).
constexpr std::uint32_t CM_INVOKE = CM_BASE + 4;

// WM_SIZE's WParam.
constexpr std::intptr_t SIZE_RESTORED = 0;

void PACKAGE Initialize();
void PACKAGE Finalize();

}  // namespace Messages
