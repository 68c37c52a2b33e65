// A 32-bit process has room for the largest bitmap the limits allow only when its program says it
// is large-address-aware, which gives it the 4 GiB of a 64-bit system instead of 2 GiB.
#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include <quorventa/Graphics.hpp>

#include <windows.h>

namespace {

bool LargeAddressAware(HMODULE module)
{
    const auto* base = reinterpret_cast<const std::uint8_t*>(module);
    IMAGE_DOS_HEADER dos;
    std::memcpy(&dos, base, sizeof dos);
    IMAGE_NT_HEADERS32 headers;
    std::memcpy(&headers, base + dos.e_lfanew, sizeof headers);
    return (headers.FileHeader.Characteristics & IMAGE_FILE_LARGE_ADDRESS_AWARE) != 0;
}

TEST(LargeBitmapTest, TheProgramAndTheModulesAreLargeAddressAware)
{
    EXPECT_TRUE(LargeAddressAware(::GetModuleHandleW(nullptr))) << "the test program";
    for (const char* name : {"vcl35.bpl", "inet35.bpl", "quorventa-win32.dll"}) {
        SCOPED_TRACE(name);
        const HMODULE module = ::GetModuleHandleA(name);
        ASSERT_NE(module, nullptr);
        EXPECT_TRUE(LargeAddressAware(module));
    }
}

// 16384 x 16384 pixels of 4 bytes: 1 GiB in one piece.
TEST(LargeBitmapTest, TheLargestBitmapTheLimitsAllowCanBeHad)
{
    constexpr int Side = 16384;
    static_assert(std::int64_t{Side} * Side * 4 == Graphics::MaxBitmapBytes);
    Graphics::TBitmap bitmap;
    bitmap.SetSize(Side, Side);
    bitmap.ScanLine(0)[0] = 0x654321;
    bitmap.ScanLine(Side - 1)[Side - 1] = 0x123456;
    EXPECT_EQ(bitmap.ScanLine(0)[0], 0x654321u);
    EXPECT_EQ(bitmap.ScanLine(Side - 1)[Side - 1], 0x123456u);
}

}  // namespace
