// The decoders of the imaging layer on hostile bytes: open, decode, make a thumbnail and
// convert it, as the picture layer does. Any failure code is fine; a crash, a leak or a
// hang is not.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_seeds.h"
#include "wic/com_support.h"
#include "wic/fixtures.h"
#include "wic/imaging.h"
#include "wic/memory_stream.h"

namespace {

using wic::ref;

IWICImagingFactory* factory()
{
    static const ref<IWICImagingFactory> instance = [] {
        ref<IWICImagingFactory> f;
        wic::create_imaging_factory(IID_IWICImagingFactory, reinterpret_cast<void**>(f.put()));
        return f;
    }();
    return instance.get();
}

// Pictures whose mutations reach past the headers.
std::vector<std::vector<BYTE>> seeds()
{
    const wic_test::picture p = wic_test::gradient(19, 13);
    return {
        wic_test::encode_jpeg(p, 80),
        wic_test::encode_jpeg(p, 80, true),
        wic_test::encode_jpeg(p, 80, false, true),
        wic_test::encode_png(p, 3),
        wic_test::encode_png(p, 1),
        wic_test::encode_png(p, 4, true),
        wic_test::encode_bmp(p, 24),
        wic_test::encode_bmp(p, 32, true),
    };
}

void convert_to_565(IWICBitmapSource* source)
{
    ref<IWICFormatConverter> converter;
    ref<IWICBitmap> result;
    if (SUCCEEDED(factory()->CreateFormatConverter(converter.put())) &&
        SUCCEEDED(converter->Initialize(source, GUID_WICPixelFormat16bppBGR565,
                                        WICBitmapDitherTypeNone, nullptr, 0.0,
                                        WICBitmapPaletteTypeCustom)))
        factory()->CreateBitmapFromSource(converter.get(), WICBitmapCacheOnLoad, result.put());
}

} // namespace

std::size_t fuzz_seed_count()
{
    return seeds().size();
}

std::vector<std::uint8_t> fuzz_seed(std::size_t index)
{
    return seeds().at(index);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const ref<IStream> stream(new wic_test::memory_stream(std::vector<BYTE>(data, data + size)));
    ref<IWICBitmapDecoder> decoder;
    ref<IWICBitmapFrameDecode> frame;
    ref<IWICBitmap> bitmap;
    if (FAILED(factory()->CreateDecoderFromStream(stream.get(), nullptr,
                                                  WICDecodeMetadataCacheOnDemand, decoder.put())) ||
        FAILED(decoder->GetFrame(0, frame.put())) ||
        FAILED(factory()->CreateBitmapFromSource(frame.get(), WICBitmapCacheOnLoad, bitmap.put())))
        return 0;
    UINT width = 0, height = 0;
    bitmap->GetSize(&width, &height);
    // The thumbnail path: a reduced decode where the format has one.
    ref<IWICBitmapScaler> scaler;
    ref<IWICBitmap> thumbnail;
    if (SUCCEEDED(factory()->CreateBitmapScaler(scaler.put())) &&
        SUCCEEDED(
            scaler->Initialize(bitmap.get(), 7, 5, WICBitmapInterpolationModeHighQualityCubic)) &&
        SUCCEEDED(
            factory()->CreateBitmapFromSource(scaler.get(), WICBitmapCacheOnLoad, thumbnail.put())))
        convert_to_565(thumbnail.get());
    // The full picture only while it is small, so that one run stays quick.
    if (std::uint64_t(width) * height <= 1u << 20)
        convert_to_565(bitmap.get());
    return 0;
}
