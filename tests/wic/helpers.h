#pragma once
// The pipeline the picture layer runs (decode, scale, convert), step by step.

#include <gtest/gtest.h>

#include <vector>

#include "fixtures.h"
#include "memory_stream.h"
#include "wic/com_support.h"
#include "wic/imaging.h"
#include "wic/wincodec.h"

namespace wic_test {

using wic::ref;

inline ref<IWICImagingFactory> make_factory()
{
    ref<IWICImagingFactory> factory;
    EXPECT_EQ(wic::create_imaging_factory(IID_IWICImagingFactory,
                                          reinterpret_cast<void**>(factory.put())),
              S_OK);
    return factory;
}

inline ref<IStream> stream_of(std::vector<BYTE> bytes)
{
    return ref<IStream>(new memory_stream(std::move(bytes)));
}

// Decoder, frame 0 and a bitmap of it, as loading a picture does.
inline HRESULT decode(IWICImagingFactory* factory, const std::vector<BYTE>& bytes,
                      ref<IWICBitmap>& out)
{
    const ref<IStream> stream = stream_of(bytes);
    ref<IWICBitmapDecoder> decoder;
    HRESULT hr = factory->CreateDecoderFromStream(stream.get(), nullptr,
                                                  WICDecodeMetadataCacheOnDemand, decoder.put());
    if (FAILED(hr))
        return hr;
    ref<IWICBitmapFrameDecode> frame;
    hr = decoder->GetFrame(0, frame.put());
    if (FAILED(hr))
        return hr;
    return factory->CreateBitmapFromSource(frame.get(), WICBitmapCacheOnLoad, out.put());
}

inline HRESULT scale(IWICImagingFactory* factory, IWICBitmapSource* source, UINT width, UINT height,
                     ref<IWICBitmap>& out)
{
    ref<IWICBitmapScaler> scaler;
    HRESULT hr = factory->CreateBitmapScaler(scaler.put());
    if (SUCCEEDED(hr))
        hr = scaler->Initialize(source, width, height, WICBitmapInterpolationModeHighQualityCubic);
    if (SUCCEEDED(hr))
        hr = factory->CreateBitmapFromSource(scaler.get(), WICBitmapCacheOnLoad, out.put());
    return hr;
}

inline HRESULT convert(IWICImagingFactory* factory, IWICBitmapSource* source, REFGUID format,
                       ref<IWICBitmap>& out)
{
    ref<IWICFormatConverter> converter;
    HRESULT hr = factory->CreateFormatConverter(converter.put());
    if (SUCCEEDED(hr))
        hr = converter->Initialize(source, format, WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom);
    if (SUCCEEDED(hr))
        hr = factory->CreateBitmapFromSource(converter.get(), WICBitmapCacheOnLoad, out.put());
    return hr;
}

// The pixels of a source, rows packed to `bytes_per_pixel` * width.
struct pixels {
    UINT width = 0;
    UINT height = 0;
    GUID format{};
    UINT bytes_per_pixel = 0;
    std::vector<BYTE> bytes;

    const BYTE* at(UINT x, UINT y) const
    {
        return bytes.data() + (std::size_t(y) * width + x) * bytes_per_pixel;
    }
};

inline UINT bytes_per_pixel(REFGUID format)
{
    if (format == GUID_WICPixelFormat8bppGray)
        return 1;
    if (format == GUID_WICPixelFormat16bppBGR565)
        return 2;
    if (format == GUID_WICPixelFormat24bppBGR || format == GUID_WICPixelFormat24bppRGB)
        return 3;
    return 4;
}

inline HRESULT read_pixels(IWICBitmapSource* source, pixels& out)
{
    HRESULT hr = source->GetSize(&out.width, &out.height);
    if (SUCCEEDED(hr))
        hr = source->GetPixelFormat(&out.format);
    if (FAILED(hr))
        return hr;
    out.bytes_per_pixel = bytes_per_pixel(out.format);
    const UINT stride = out.width * out.bytes_per_pixel;
    out.bytes.assign(std::size_t(stride) * out.height, 0);
    return source->CopyPixels(nullptr, stride, UINT(out.bytes.size()), out.bytes.data());
}

// Red, green and blue of a pixel in a 24/32-bit BGR format (or 24bppRGB, or grey).
inline rgba colour_at(const pixels& p, UINT x, UINT y)
{
    const BYTE* c = p.at(x, y);
    if (p.format == GUID_WICPixelFormat8bppGray)
        return {c[0], c[0], c[0], 255};
    if (p.format == GUID_WICPixelFormat24bppRGB)
        return {c[0], c[1], c[2], 255};
    return {c[2], c[1], c[0], BYTE(p.bytes_per_pixel == 4 ? c[3] : 255)};
}

inline int max_difference(const rgba& a, const rgba& b)
{
    const int d[] = {std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)};
    return std::max({d[0], d[1], d[2]});
}

// The largest difference of any channel of two pictures of one size, alpha included.
inline int worst_difference(const pixels& a, const pixels& b)
{
    int worst = 0;
    for (UINT y = 0; y < a.height && y < b.height; ++y)
        for (UINT x = 0; x < a.width && x < b.width; ++x) {
            const rgba p = colour_at(a, x, y), q = colour_at(b, x, y);
            worst = std::max({worst, max_difference(p, q), std::abs(p.a - q.a)});
        }
    return worst;
}

// A thumbnail as the loader makes it (the scaler asks the bitmap while it is still
// compressed, so it may decode at reduced size), and the same one made from the whole
// picture, decoded first by a lock. Both bitmaps are the whole `source` to their users.
inline void thumbnail_and_reference(IWICImagingFactory* factory, const picture& source,
                                    const std::vector<BYTE>& bytes, UINT width, UINT height,
                                    pixels& thumbnail, pixels& reference)
{
    ref<IWICBitmap> lazy, fast;
    ASSERT_EQ(decode(factory, bytes, lazy), S_OK);
    ASSERT_EQ(scale(factory, lazy.get(), width, height, fast), S_OK);

    ref<IWICBitmap> full, slow;
    ASSERT_EQ(decode(factory, bytes, full), S_OK);
    {
        ref<IWICBitmapLock> lock;
        ASSERT_EQ(full->Lock(nullptr, WICBitmapLockRead, lock.put()), S_OK);
        UINT lw = 0, lh = 0;
        ASSERT_EQ(lock->GetSize(&lw, &lh), S_OK);
        EXPECT_EQ(lw, source.width);
        EXPECT_EQ(lh, source.height);
    }
    ASSERT_EQ(scale(factory, full.get(), width, height, slow), S_OK);

    ASSERT_EQ(read_pixels(fast.get(), thumbnail), S_OK);
    ASSERT_EQ(read_pixels(slow.get(), reference), S_OK);
    ASSERT_EQ(thumbnail.width, reference.width);
    ASSERT_EQ(thumbnail.height, reference.height);
    ASSERT_EQ(thumbnail.format, reference.format);

    UINT lw = 0, lh = 0;
    EXPECT_EQ(lazy->GetSize(&lw, &lh), S_OK);
    EXPECT_EQ(lw, source.width);
    EXPECT_EQ(lh, source.height);
}

} // namespace wic_test
