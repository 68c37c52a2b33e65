/*
 * Hands each fuzz input to the picture harness with the PNG loader and saver.
 */
#include "PictureHarness.hpp"

QV_FUZZ_START_UP

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QvFuzz::FuzzPictureReader(data, size, &Graphics::TBitmap::LoadFromPngStream, &Graphics::TBitmap::SaveToPngStream);
    return 0;
}
