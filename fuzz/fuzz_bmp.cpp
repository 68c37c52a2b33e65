// The picture reader on any bytes: it tells BMP from PNG by their signatures.
#include "PictureHarness.hpp"

QV_FUZZ_START_UP

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QvFuzz::FuzzPictureReader(data, size, &Graphics::TBitmap::LoadFromStream, &Graphics::TBitmap::SaveToStream);
    return 0;
}
