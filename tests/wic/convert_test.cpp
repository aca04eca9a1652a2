// The converter: exact values between the formats, copies, and refused formats.
#include <gtest/gtest.h>

#include "helpers.h"

namespace wic_test {
namespace {

// A one-pixel bitmap of the given format and bytes.
ref<IWICBitmap> one_pixel(IWICImagingFactory* factory, REFGUID format,
                          std::initializer_list<BYTE> bytes)
{
    // EXPECT rather than ASSERT, so a failed step is recorded and the helper still returns. The
    // caller passes exactly one pixel's bytes in the format's order.
    ref<IWICBitmap> bitmap;
    EXPECT_EQ(factory->CreateBitmap(1, 1, format, WICBitmapCacheOnLoad, bitmap.put()), S_OK);
    ref<IWICBitmapLock> lock;
    EXPECT_EQ(bitmap->Lock(nullptr, WICBitmapLockWrite, lock.put()), S_OK);
    UINT size = 0;
    BYTE* data = nullptr;
    EXPECT_EQ(lock->GetDataPointer(&size, &data), S_OK);
    EXPECT_GE(size, bytes.size());
    std::copy(bytes.begin(), bytes.end(), data);
    return bitmap;
}

// Besides returning the bytes, this checks that the result reports the requested format.
std::vector<BYTE> converted(IWICImagingFactory* factory, IWICBitmapSource* source, REFGUID to)
{
    ref<IWICBitmap> result;
    EXPECT_EQ(convert(factory, source, to, result), S_OK);
    pixels p;
    EXPECT_EQ(read_pixels(result.get(), p), S_OK);
    EXPECT_EQ(p.format, to);
    return p.bytes;
}

// Builds a 16-bit pixel low byte first; for example, 0xF800 gives {0x00, 0xF8}.
std::vector<BYTE> word(unsigned v)
{
    return {BYTE(v), BYTE(v >> 8)};
}

// Inputs are in B, G, R order. Each channel maps to round(c * max / 255) with max 31 or 63. Grey
// 128 gives red (3968 + 127) / 255 = 16, green 8191 / 255 = 32 and blue 16, which makes 0x8000 |
// 0x0400 | 0x0010 = 0x8410.
TEST(Convert, Bgr24To565RoundsEachChannel)
{
    const auto factory = make_factory();
    const struct {
        const char* name;
        std::initializer_list<BYTE> bgr;
        unsigned expected;
    } cases[] = {
        {"red", {0, 0, 255}, 0xF800},
        {"green", {0, 255, 0}, 0x07E0},
        {"blue", {255, 0, 0}, 0x001F},
        {"white", {255, 255, 255}, 0xFFFF},
        {"black", {0, 0, 0}, 0x0000},
        {"grey 128", {128, 128, 128}, 0x8410},
        {"just above half a level", {5, 3, 5}, 0x0821},
        {"just below half a level", {4, 2, 4}, 0x0000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bitmap = one_pixel(factory.get(), GUID_WICPixelFormat24bppBGR, c.bgr);
        EXPECT_EQ(converted(factory.get(), bitmap.get(), GUID_WICPixelFormat16bppBGR565),
                  word(c.expected));
    }
}

// Each field's top bits are copied into its low bits. In 0x8410, red 16 becomes (16 << 3) | (16 >>
// 2) = 132 and green 32 becomes (32 << 2) | (32 >> 4) = 130.
TEST(Convert, From565ByBitReplication)
{
    const auto factory = make_factory();
    const struct {
        unsigned value;
        std::vector<BYTE> bgr;
    } cases[] = {
        {0xF800, {0, 0, 255}}, {0x07E0, {0, 255, 0}},     {0x001F, {255, 0, 0}},
        {0x0000, {0, 0, 0}},   {0xFFFF, {255, 255, 255}}, {0x8410, {132, 130, 132}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // The pixel is stored low byte first, the same as word().
        const auto bitmap = one_pixel(factory.get(), GUID_WICPixelFormat16bppBGR565,
                                      {BYTE(c.value), BYTE(c.value >> 8)});
        EXPECT_EQ(converted(factory.get(), bitmap.get(), GUID_WICPixelFormat24bppBGR), c.bgr);
    }
}

// Gray fills all three colour channels and an opaque fourth byte. Pure red to gray gives 76, about
// 255 times the usual 0.299 luma weight for red.
TEST(Convert, Other8BitConversions)
{
    const auto factory = make_factory();
    const struct {
        const char* name;
        GUID from;
        std::initializer_list<BYTE> in;
        GUID to;
        std::vector<BYTE> out;
    } cases[] = {
        {"gray to 32bppBGR fills X",
         GUID_WICPixelFormat8bppGray,
         {77},
         GUID_WICPixelFormat32bppBGR,
         {77, 77, 77, 0xFF}},
        {"gray to BGRA is opaque",
         GUID_WICPixelFormat8bppGray,
         {9},
         GUID_WICPixelFormat32bppBGRA,
         {9, 9, 9, 0xFF}},
        {"RGB to BGR swaps",
         GUID_WICPixelFormat24bppRGB,
         {1, 2, 3},
         GUID_WICPixelFormat24bppBGR,
         {3, 2, 1}},
        {"BGRA to 32bppBGR drops alpha",
         GUID_WICPixelFormat32bppBGRA,
         {1, 2, 3, 4},
         GUID_WICPixelFormat32bppBGR,
         {1, 2, 3, 0xFF}},
        {"BGR to gray",
         GUID_WICPixelFormat24bppBGR,
         {0, 0, 255},
         GUID_WICPixelFormat8bppGray,
         {76}},
        {"565 red to 32bppBGR",
         GUID_WICPixelFormat16bppBGR565,
         {0x00, 0xF8},
         GUID_WICPixelFormat32bppBGR,
         {0, 0, 255, 0xFF}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bitmap = one_pixel(factory.get(), c.from, c.in);
        EXPECT_EQ(converted(factory.get(), bitmap.get(), c.to), c.out);
    }
}

// The fourth byte stays 40 here, while BGRA to 32bppBGR forces it to 0xFF. A same-format
// conversion therefore copies the bytes instead of rewriting them.
TEST(Convert, SameFormatCopiesTheBytes)
{
    const auto factory = make_factory();
    const auto bitmap = one_pixel(factory.get(), GUID_WICPixelFormat32bppBGR, {10, 20, 30, 40});
    EXPECT_EQ(converted(factory.get(), bitmap.get(), GUID_WICPixelFormat32bppBGR),
              (std::vector<BYTE>{10, 20, 30, 40}));
}

TEST(Convert, WholePictureWithPaddedRows)
{
    // 3 pixels of 24 bits in, rows of 6 bytes out (stride 8): the padding must not shift rows.
    const auto factory = make_factory();
    // A 3 x 5 gradient passed through PNG, so the converter reads a decoded bitmap and not one
    // built by hand.
    const picture source = gradient(3, 5);
    ref<IWICBitmap> bitmap;
    ASSERT_EQ(decode(factory.get(), encode_png(source), bitmap), S_OK);
    ref<IWICBitmap> result;
    ASSERT_EQ(convert(factory.get(), bitmap.get(), GUID_WICPixelFormat16bppBGR565, result), S_OK);
    pixels p;
    ASSERT_EQ(read_pixels(result.get(), p), S_OK);
    for (UINT y = 0; y < 5; ++y)
        for (UINT x = 0; x < 3; ++x) {
            const rgba c = source.at(x, y);
            // Rebuilds the 16-bit value from the pixel's two bytes, low byte first.
            const unsigned v = unsigned(p.at(x, y)[0]) | (unsigned(p.at(x, y)[1]) << 8);
            // The same rounding as Bgr24To565 for every pixel; / binds tighter than <<, so each
            // field is rounded before it is shifted.
            EXPECT_EQ(v, ((c.r * 31u + 127) / 255 << 11) | ((c.g * 63u + 127) / 255 << 5) |
                             ((c.b * 31u + 127) / 255));
        }
}

TEST(Convert, RefusesUnknownFormatsAndMisuse)
{
    const auto factory = make_factory();
    const auto bitmap = one_pixel(factory.get(), GUID_WICPixelFormat24bppBGR, {1, 2, 3});
    // An arbitrary GUID that names no pixel format.
    const GUID unknown{0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    ref<IWICFormatConverter> converter;
    ASSERT_EQ(factory->CreateFormatConverter(converter.put()), S_OK);

    // can starts as TRUE, so reading FALSE shows the call wrote the result.
    BOOL can = TRUE;
    EXPECT_EQ(converter->CanConvert(GUID_WICPixelFormat24bppBGR, unknown, &can), S_OK);
    EXPECT_EQ(can, FALSE);
    EXPECT_EQ(
        converter->CanConvert(GUID_WICPixelFormat24bppBGR, GUID_WICPixelFormat16bppBGR565, &can),
        S_OK);
    EXPECT_EQ(can, TRUE);

    UINT w = 0, h = 0;
    EXPECT_EQ(converter->GetSize(&w, &h), WINCODEC_ERR_NOTINITIALIZED);
    // A refused target or a null source leaves the converter uninitialised, which is why the next
    // valid Initialize still succeeds.
    EXPECT_EQ(converter->Initialize(bitmap.get(), unknown, WICBitmapDitherTypeNone, nullptr, 0.0,
                                    WICBitmapPaletteTypeCustom),
              WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT);
    EXPECT_EQ(converter->Initialize(nullptr, GUID_WICPixelFormat32bppBGR, WICBitmapDitherTypeNone,
                                    nullptr, 0.0, WICBitmapPaletteTypeCustom),
              E_INVALIDARG);
    EXPECT_EQ(converter->Initialize(bitmap.get(), GUID_WICPixelFormat32bppBGR,
                                    WICBitmapDitherTypeNone, nullptr, 0.0,
                                    WICBitmapPaletteTypeCustom),
              S_OK);
    // Once initialised, the converter refuses a second Initialize even with the same arguments.
    EXPECT_EQ(converter->Initialize(bitmap.get(), GUID_WICPixelFormat32bppBGR,
                                    WICBitmapDitherTypeNone, nullptr, 0.0,
                                    WICBitmapPaletteTypeCustom),
              WINCODEC_ERR_WRONGSTATE);
    BYTE out[4] = {};
    // A 1 x 1 32bppBGR result needs 4 bytes, so a buffer of 3 is refused and a buffer of 4 is
    // enough.
    EXPECT_EQ(converter->CopyPixels(nullptr, 4, 3, out), WINCODEC_ERR_INSUFFICIENTBUFFER);
    EXPECT_EQ(converter->CopyPixels(nullptr, 4, 4, out), S_OK);
    // The source bytes 1, 2, 3 are kept in order and a 0xFF fourth byte is added.
    EXPECT_EQ(std::vector<BYTE>(out, out + 4), (std::vector<BYTE>{1, 2, 3, 0xFF}));
}

} // namespace
} // namespace wic_test
