/*
 * Reads and writes PNG through the Windows Imaging Component. Decode checks chunks and header,
 * wraps the bytes in a stream, takes frame 0, converts it to 32-bit RGBA and passes the raster to
 * ApplyAlpha. Encode turns the pixels into padded BGR rows, encodes them into a global memory
 * block and copies the result out. COM objects come through Make, which raises on failure and ties
 * their release to scope; a TComApartment has to be declared ahead of them so that it is destroyed
 * last.
 */
#include "PngFormatInternal.hpp"

#include <windows.h>
#include <wincodec.h>

#include <cstdio>
#include <memory>
#include <string>

namespace Graphics::Png {

namespace {

// unique_ptr calls its deleter for non-null pointers only, so Release needs no test here.
struct TRelease {
    void operator()(IUnknown* object) const { object->Release(); }
};
template <class Interface>
using TComPtr = std::unique_ptr<Interface, TRelease>;

[[noreturn]] void Fail(const char* call, HRESULT result)
{
    // The text takes 11 characters with its terminator: "0x", eight digits and the zero.
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(result));
    throw Sysutils::EInvalidGraphic(std::string("PNG data: ") + call + " failed with " + code);
}

void Check(HRESULT result, const char* call)
{
    if (FAILED(result)) Fail(call, result);
}

// COM for the calling thread while the guard lives; a thread already set up keeps its own model.
class TComApartment {
public:
    TComApartment() : result_(::CoInitializeEx(nullptr, COINIT_MULTITHREADED))
    {
        if (FAILED(result_) && result_ != RPC_E_CHANGED_MODE) Fail("CoInitializeEx", result_);
    }
    ~TComApartment()
    {
        // S_FALSE, for a thread already set up in this model, is a success too and has to be
        // balanced. After RPC_E_CHANGED_MODE nothing was added, so nothing is undone.
        if (SUCCEEDED(result_)) ::CoUninitialize();
    }
    TComApartment(const TComApartment&) = delete;
    TComApartment& operator=(const TComApartment&) = delete;

private:
    HRESULT result_;
};

template <class Interface, class Call>
TComPtr<Interface> Make(const char* what, Call call)
{
    // The raw pointer is wrapped only once Check has passed, so a failed call leaves nothing to
    // release.
    Interface* object = nullptr;
    Check(call(&object), what);
    return TComPtr<Interface>(object);
}

TComPtr<IWICImagingFactory> Factory()
{
    return Make<IWICImagingFactory>("CoCreateInstance(WICImagingFactory)", [](IWICImagingFactory** factory) {
        return ::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                  reinterpret_cast<void**>(factory));
    });
}

}  // namespace

Detail::TRasterImage Decode(std::span<const std::uint8_t> bytes, std::optional<std::uint32_t> background)
{
    CheckChunks(bytes);
    CheckHeaderSize(bytes);
    const TComApartment apartment;
    const TComPtr<IWICImagingFactory> factory = Factory();
    const auto stream = Make<IWICStream>("CreateStream", [&](IWICStream** s) { return factory->CreateStream(s); });
    // The stream reads the caller's bytes in place, without a copy, so they have to stay valid
    // until the decoder and its frame are released.
    Check(stream->InitializeFromMemory(const_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size())),
          "InitializeFromMemory");
    const auto decoder = Make<IWICBitmapDecoder>("CreateDecoder", [&](IWICBitmapDecoder** d) {
        return factory->CreateDecoder(GUID_ContainerFormatPng, nullptr, d);
    });
    Check(decoder->Initialize(stream.get(), WICDecodeMetadataCacheOnDemand), "IWICBitmapDecoder::Initialize");
    const auto frame =
        Make<IWICBitmapFrameDecode>("GetFrame", [&](IWICBitmapFrameDecode** f) { return decoder->GetFrame(0, f); });
    UINT width = 0;
    UINT height = 0;
    Check(frame->GetSize(&width, &height), "GetSize");
    // The size comes from the file, so it is checked before it is cast to int and used to
    // allocate.
    CheckDecodableSize(bytes.size(), width, height);
    const auto rgba = Make<IWICBitmapSource>("WICConvertBitmapSource", [&](IWICBitmapSource** s) {
        return ::WICConvertBitmapSource(GUID_WICPixelFormat32bppRGBA, frame.get(), s);
    });
    Detail::TRasterImage result{static_cast<int>(width),
                                static_cast<int>(height),
                                Detail::AllocatePixels(static_cast<int>(width), static_cast<int>(height), 0),
                                {}};
    // R, G, B, A in memory reads as 0xAABBGGRR on this little-endian system.
    Check(rgba->CopyPixels(nullptr, width * 4, static_cast<UINT>(result.Pixels.size() * 4),
                           reinterpret_cast<BYTE*>(result.Pixels.data())),
          "CopyPixels");
    ApplyAlpha(result, background);
    return result;
}

std::vector<std::uint8_t> Encode(const std::uint32_t* pixels, int width, int height)
{
    const TComApartment apartment;
    const TComPtr<IWICImagingFactory> factory = Factory();
    // TRUE makes the stream own its memory block and free it on the last release, which is why
    // nothing below frees it.
    const auto stream =
        Make<IStream>("CreateStreamOnHGlobal", [](IStream** s) { return ::CreateStreamOnHGlobal(nullptr, TRUE, s); });
    const auto encoder = Make<IWICBitmapEncoder>("CreateEncoder", [&](IWICBitmapEncoder** e) {
        return factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, e);
    });
    Check(encoder->Initialize(stream.get(), WICBitmapEncoderNoCache), "IWICBitmapEncoder::Initialize");
    const auto frame = Make<IWICBitmapFrameEncode>(
        "CreateNewFrame", [&](IWICBitmapFrameEncode** f) { return encoder->CreateNewFrame(f, nullptr); });
    Check(frame->Initialize(nullptr), "IWICBitmapFrameEncode::Initialize");
    Check(frame->SetSize(static_cast<UINT>(width), static_cast<UINT>(height)), "SetSize");
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    Check(frame->SetPixelFormat(&format), "SetPixelFormat");
    // SetPixelFormat can succeed and yet replace the request with the nearest format the encoder
    // supports, so the answer is compared: the rows below are laid out for 24-bit BGR alone.
    if (!IsEqualGUID(format, GUID_WICPixelFormat24bppBGR)) Fail("SetPixelFormat(24bppBGR)", E_NOTIMPL);
    // Rows are rounded up to a multiple of 4 bytes: a width of 5 needs 15 bytes and gets (15 + 3)
    // / 4 * 4 = 16.
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    std::vector<BYTE> bgr(stride * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t pixel = pixels[static_cast<std::size_t>(y) * width + x];
            BYTE* out = &bgr[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 3];
            // Red is a pixel's low byte and blue its third, so 0xFF332211 is written as 33 22 11;
            // the top byte is dropped.
            out[0] = static_cast<BYTE>(pixel >> 16);
            out[1] = static_cast<BYTE>(pixel >> 8);
            out[2] = static_cast<BYTE>(pixel);
        }
    Check(frame->WritePixels(static_cast<UINT>(height), static_cast<UINT>(stride), static_cast<UINT>(bgr.size()),
                             bgr.data()),
          "WritePixels");
    // The frame is committed before its encoder; the PNG in the stream is complete only after
    // both.
    Check(frame->Commit(), "IWICBitmapFrameEncode::Commit");
    Check(encoder->Commit(), "IWICBitmapEncoder::Commit");
    HGLOBAL memory = nullptr;
    Check(::GetHGlobalFromStream(stream.get(), &memory), "GetHGlobalFromStream");
    // The memory block can be larger than what was written to it, so the length is taken from the
    // stream.
    STATSTG status{};
    Check(stream->Stat(&status, STATFLAG_NONAME), "IStream::Stat");
    const auto* begin = static_cast<const std::uint8_t*>(::GlobalLock(memory));
    if (!begin) Fail("GlobalLock", HRESULT_FROM_WIN32(::GetLastError()));
    std::vector<std::uint8_t> out(begin, begin + status.cbSize.QuadPart);
    ::GlobalUnlock(memory);
    return out;
}

}  // namespace Graphics::Png
