// The cubic scaler: exact output sizes, faithful colours, a low-pass when shrinking, and
// the reduced-size decodes (JPEG, PNG, BMP) staying close to a full decode.
#include <gtest/gtest.h>

#include <cmath>

#include "helpers.h"

namespace wic_test {
namespace {

// Each case is decoded from both PNG and JPEG, since a JPEG may decode at reduced size before
// scaling. The cases include enlarging 1x1 to 3x2, shrinking 7x5 to one pixel, and 2000x10 down to
// a single row.
TEST(Scale, GivesExactlyTheRequestedSize)
{
    const auto factory = make_factory();
    const struct {
        UINT w, h, to_w, to_h;
    } cases[] = {
        {400, 300, 140, 105}, {300, 400, 105, 140}, {1000, 999, 140, 139}, {640, 640, 140, 140},
        {50, 40, 140, 112},   {1, 1, 3, 2},         {7, 5, 1, 1},          {2000, 10, 140, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " -> " << c.to_w << "x" << c.to_h);
        for (const auto& bytes :
             {encode_png(gradient(c.w, c.h)), encode_jpeg(gradient(c.w, c.h))}) {
            ref<IWICBitmap> bitmap, scaled;
            ASSERT_EQ(decode(factory.get(), bytes, bitmap), S_OK);
            ASSERT_EQ(scale(factory.get(), bitmap.get(), c.to_w, c.to_h, scaled), S_OK);
            pixels p;
            ASSERT_EQ(read_pixels(scaled.get(), p), S_OK);
            EXPECT_EQ(p.width, c.to_w);
            EXPECT_EQ(p.height, c.to_h);
        }
    }
}

TEST(Scale, KeepsAFlatColourInEveryFormat)
{
    const auto factory = make_factory();
    // Each entry holds the bytes of one pixel as memory lays it out. A flat area must come back
    // byte for byte, so no channel may be rounded or shifted, and the fourth byte of 32bppBGR must
    // stay as written.
    const struct {
        GUID format;
        std::vector<BYTE> pixel;
    } cases[] = {
        {GUID_WICPixelFormat8bppGray, {93}},
        {GUID_WICPixelFormat16bppBGR565, {0x10, 0x84}},
        {GUID_WICPixelFormat24bppBGR, {10, 128, 250}},
        {GUID_WICPixelFormat24bppRGB, {10, 128, 250}},
        {GUID_WICPixelFormat32bppBGR, {10, 128, 250, 0xFF}},
        {GUID_WICPixelFormat32bppBGRA, {10, 128, 250, 200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(bytes_per_pixel(c.format));
        ref<IWICBitmap> bitmap;
        ASSERT_EQ(factory->CreateBitmap(31, 17, c.format, WICBitmapCacheOnLoad, bitmap.put()),
                  S_OK);
        {
            ref<IWICBitmapLock> lock;
            ASSERT_EQ(bitmap->Lock(nullptr, WICBitmapLockWrite, lock.put()), S_OK);
            UINT size = 0, stride = 0;
            BYTE* data = nullptr;
            ASSERT_EQ(lock->GetDataPointer(&size, &data), S_OK);
            ASSERT_EQ(lock->GetStride(&stride), S_OK);
            // Rows are addressed through the lock's stride, which may exceed 31 times the pixel
            // size.
            for (UINT y = 0; y < 17; ++y)
                for (UINT x = 0; x < 31; ++x)
                    std::copy(c.pixel.begin(), c.pixel.end(),
                              data + y * stride + x * c.pixel.size());
        }
        // One shrink (31x17 to 5x3) and one enlargement (to 64x70).
        for (const auto& [w, h] : {std::pair{5u, 3u}, std::pair{64u, 70u}}) {
            ref<IWICBitmap> scaled;
            ASSERT_EQ(scale(factory.get(), bitmap.get(), w, h, scaled), S_OK);
            pixels p;
            ASSERT_EQ(read_pixels(scaled.get(), p), S_OK);
            EXPECT_EQ(p.format, c.format);
            for (UINT y = 0; y < h; ++y)
                for (UINT x = 0; x < w; ++x)
                    ASSERT_EQ(std::vector<BYTE>(p.at(x, y), p.at(x, y) + c.pixel.size()), c.pixel);
        }
    }
}

TEST(Scale, ShrinkingAveragesFineDetail)
{
    // A one-pixel checkerboard shrunk 8 times must become an even grey; a filter whose
    // support did not widen would sample it into stripes.
    const auto factory = make_factory();
    const picture board = make_picture(160, 160, [](UINT x, UINT y) {
        // Neighbours alternate, so any 8x8 block holds 32 black and 32 white pixels, an average of
        // 127.5; hence the expectation of 128 within 3.
        const BYTE v = (x + y) % 2 ? 255 : 0;
        return rgba{v, v, v, 255};
    });
    ref<IWICBitmap> bitmap, scaled;
    ASSERT_EQ(decode(factory.get(), encode_png(board), bitmap), S_OK);
    ASSERT_EQ(scale(factory.get(), bitmap.get(), 20, 20, scaled), S_OK);
    pixels p;
    ASSERT_EQ(read_pixels(scaled.get(), p), S_OK);
    for (UINT y = 0; y < 20; ++y)
        for (UINT x = 0; x < 20; ++x)
            EXPECT_NEAR(colour_at(p, x, y).r, 128, 3) << x << "," << y;
}

TEST(Scale, ReducedDecodeStaysCloseToAFullDecode)
{
    const auto factory = make_factory();
    // Waves of a few dozen pixels: detail that survives into the thumbnail; odd sides leave
    // partial blocks at the edges.
    const picture waves = make_picture(1601, 1203, [](UINT x, UINT y) {
        return rgba{BYTE(128 + 100 * std::sin(x / 13.0)), BYTE(128 + 100 * std::sin(y / 17.0)),
                    BYTE(128 + 100 * std::sin((x + y) / 23.0)), 255};
    });
    const std::vector<std::pair<const char*, std::vector<BYTE>>> files = {
        {"jpeg", encode_jpeg(waves, 90)},
        {"png", encode_png(waves)},
        {"png interlaced", encode_png(waves, 3, true)},
        // Rows read from the stream a chunk at a time, from the bottom or the top.
        {"bmp 24", encode_bmp(waves, 24)},
        {"bmp 24 top-down", encode_bmp(waves, 24, true)},
        {"bmp 32", encode_bmp(waves, 32)},
    };
    // Each size keeps the 4:3 shape, at shrink factors of roughly 11.4, 5.3 and 2.3.
    const std::pair<UINT, UINT> sizes[] = {{140, 105}, {300, 225}, {700, 525}};
    for (const auto& [name, bytes] : files)
        for (const auto& [w, h] : sizes) {
            SCOPED_TRACE(testing::Message() << name << " " << w);
            pixels fast, slow;
            thumbnail_and_reference(factory.get(), waves, bytes, w, h, fast, slow);
            EXPECT_EQ(fast.width, w);
            EXPECT_EQ(fast.height, h);
            // The reduced path may differ from scaling the whole decode by at most 4 levels in any
            // channel, alpha included.
            EXPECT_LE(worst_difference(fast, slow), 4);
        }
}

TEST(Scale, RefusesBadSizesAndMisuse)
{
    const auto factory = make_factory();
    ref<IWICBitmap> bitmap;
    ASSERT_EQ(factory->CreateBitmap(4, 4, GUID_WICPixelFormat24bppBGR, WICBitmapCacheOnLoad,
                                    bitmap.put()),
              S_OK);
    // Each call gets a fresh scaler, so a refused Initialize leaves nothing behind for the next
    // case.
    const auto init = [&](IWICBitmapSource* source, UINT w, UINT h) {
        ref<IWICBitmapScaler> scaler;
        EXPECT_EQ(factory->CreateBitmapScaler(scaler.put()), S_OK);
        return scaler->Initialize(source, w, h, WICBitmapInterpolationModeHighQualityCubic);
    };
    // Zero sides and a null source are bad arguments; sides that are too large get their own
    // error.
    EXPECT_EQ(init(bitmap.get(), 140, 0), E_INVALIDARG);
    EXPECT_EQ(init(bitmap.get(), 0, 140), E_INVALIDARG);
    EXPECT_EQ(init(bitmap.get(), 0, 0), E_INVALIDARG);
    EXPECT_EQ(init(nullptr, 10, 10), E_INVALIDARG);
    EXPECT_EQ(init(bitmap.get(), 65536, 1), WINCODEC_ERR_IMAGESIZEOUTOFRANGE);
    EXPECT_EQ(init(bitmap.get(), 20000, 20000), WINCODEC_ERR_IMAGESIZEOUTOFRANGE);

    ref<IWICBitmapScaler> scaler;
    ASSERT_EQ(factory->CreateBitmapScaler(scaler.put()), S_OK);
    UINT w = 0, h = 0;
    BYTE out[16] = {};
    // Before Initialize, the size and the pixels are both unavailable.
    EXPECT_EQ(scaler->GetSize(&w, &h), WINCODEC_ERR_NOTINITIALIZED);
    EXPECT_EQ(scaler->CopyPixels(nullptr, 8, sizeof out, out), WINCODEC_ERR_NOTINITIALIZED);
    ASSERT_EQ(scaler->Initialize(bitmap.get(), 2, 2, WICBitmapInterpolationModeHighQualityCubic),
              S_OK);
    // A scaler can be initialized once; a second call is refused even with identical arguments.
    EXPECT_EQ(scaler->Initialize(bitmap.get(), 2, 2, WICBitmapInterpolationModeHighQualityCubic),
              WINCODEC_ERR_WRONGSTATE);
    // A 2x2 24bpp row takes 6 bytes, so a stride of 5 cannot hold it.
    EXPECT_EQ(scaler->CopyPixels(nullptr, 5, sizeof out, out), E_INVALIDARG); // stride < row
    // With stride 8, two rows need 8 + 6 = 14 bytes, because the last row needs no padding: 13 is
    // too few and 14 is enough.
    EXPECT_EQ(scaler->CopyPixels(nullptr, 8, 13, out), WINCODEC_ERR_INSUFFICIENTBUFFER);
    EXPECT_EQ(scaler->CopyPixels(nullptr, 8, 14, out), S_OK);
}

} // namespace
} // namespace wic_test
