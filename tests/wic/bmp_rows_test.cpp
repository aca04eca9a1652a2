// BMP thumbnails: plain uncompressed files are read row by row from their stream and
// averaged while reading; every other BMP decodes whole. Either way a thumbnail stays close
// to one made from the full decode, and a file that changes under the decoder fails cleanly.
#include <gtest/gtest.h>

#include <cmath>

#include "helpers.h"

namespace wic_test {
namespace {

// The three colour masks sit where a 32-bit bit-field file keeps red, green and blue, and alpha
// takes the top byte; swapping the red and blue masks gives a layout outside the plain
// arrangement.
constexpr std::uint32_t red = 0x00FF0000, green = 0x0000FF00, blue = 0x000000FF;
constexpr std::uint32_t alpha = 0xFF000000;

// Odd sides leave partial blocks and padded rows; alpha varies where a file keeps it.
picture waves(BYTE (*alpha_at)(UINT, UINT))
{
    // Each colour channel is 128 plus or minus 100, so it stays within 28 to 228 and the BYTE cast
    // never wraps; at x = 0 the red channel is exactly 128.
    return make_picture(303, 205, [=](UINT x, UINT y) {
        return rgba{BYTE(128 + 100 * std::sin(x / 7.0)), BYTE(128 + 100 * std::sin(y / 5.0)),
                    BYTE(128 + 100 * std::sin((x + y) / 11.0)), alpha_at(x, y)};
    });
}

BYTE varying(UINT x, UINT y)
{
    // Alpha runs between 28 and 228 across both axes and never repeats along a row. The case list
    // expects files with such alpha to be decoded whole.
    return BYTE(128 + 100 * std::cos((x + 2 * y) / 9.0));
}

BYTE clear(UINT, UINT)
{
    // With alpha 0 everywhere, the first test expects the centre to read 255 in a plain 32-bit
    // file and 0 in a bit-field file that names an alpha mask.
    return 0;
}

BYTE half(UINT, UINT)
{
    // A constant 128 is not varying alpha, so the "half clear" case stays in the group read row by
    // row.
    return 128;
}

BYTE opaque(UINT, UINT)
{
    return 255;
}

// Masks are filled only for compression 3 (bit fields). A 16-bit file gets 5-6-5 masks and ignores
// a. Deeper files get the 32-bit colour masks, with a as the alpha mask, so a of 0 names no alpha
// channel.
bmp_layout layout(int bits, std::uint32_t header, std::uint32_t compression = 0,
                  std::uint32_t a = 0, bool top_down = false)
{
    bmp_layout l;
    l.bits = bits;
    l.header = header;
    l.compression = compression;
    l.top_down = top_down;
    if (compression == 3) {
        // In a 16-bit file, the masks are red 5 bits, green 6 bits and blue 5 bits, high to low.
        if (bits == 16) {
            l.masks[0] = 0xF800;
            l.masks[1] = 0x07E0;
            l.masks[2] = 0x001F;
        } else {
            l.masks[0] = red;
            l.masks[1] = green;
            l.masks[2] = blue;
            l.masks[3] = a;
        }
    }
    return l;
}

// One BMP variant to thumbnail, with the alpha its pixels carry and the pixel format the thumbnail
// must report.
struct layout_case {
    const char* name;
    bmp_layout layout;
    BYTE (*alpha_at)(UINT, UINT);
    GUID format;
};

// Header sizes are 40 (plain info header), 108 (v4) and 124 (v5). Bit fields without an alpha mask
// are expected to give 24bppRGB, the same as a 24-bit file.
const layout_case layout_cases[] = {
    // Read row by row.
    {"24", layout(24, 40), varying, GUID_WICPixelFormat24bppRGB},
    {"24 top-down", layout(24, 40, 0, 0, true), varying, GUID_WICPixelFormat24bppRGB},
    {"24 v5 header", layout(24, 124), varying, GUID_WICPixelFormat24bppRGB},
    {"32 opaque", layout(32, 40), opaque, GUID_WICPixelFormat32bppBGRA},
    {"32 top-down half clear", layout(32, 40, 0, 0, true), half, GUID_WICPixelFormat32bppBGRA},
    // Alpha 0 everywhere reads as opaque in a plain file...
    {"32 clear", layout(32, 108), clear, GUID_WICPixelFormat32bppBGRA},
    {"bit fields", layout(32, 40, 3), varying, GUID_WICPixelFormat24bppRGB},
    {"bit fields v5 without alpha", layout(32, 124, 3, 0, true), varying,
     GUID_WICPixelFormat24bppRGB},
    {"bit fields v4 opaque", layout(32, 108, 3, alpha), opaque, GUID_WICPixelFormat32bppBGRA},
    // ...but stays clear where bit fields name an alpha channel.
    {"bit fields v5 clear", layout(32, 124, 3, alpha, true), clear, GUID_WICPixelFormat32bppBGRA},
    // Alpha that varies: decoded whole after all.
    {"32", layout(32, 40), varying, GUID_WICPixelFormat32bppBGRA},
    {"32 top-down", layout(32, 40, 0, 0, true), varying, GUID_WICPixelFormat32bppBGRA},
    {"bit fields v4 with alpha", layout(32, 108, 3, alpha), varying, GUID_WICPixelFormat32bppBGRA},
    // Decoded whole.
    {"8-bit palette", layout(8, 40), varying, GUID_WICPixelFormat24bppRGB},
    {"16 bits", layout(16, 40), varying, GUID_WICPixelFormat24bppRGB},
    {"16-bit bit fields", layout(16, 40, 3), varying, GUID_WICPixelFormat24bppRGB},
    {"32 other masks",
     [] {
         // A v4 bit-field layout with the red and blue masks exchanged; its thumbnail must still
         // come out as 24bppRGB.
         bmp_layout l = layout(32, 108, 3);
         l.masks[0] = blue;
         l.masks[2] = red;
         return l;
     }(),
     varying, GUID_WICPixelFormat24bppRGB},
};

// For each layout, the same bytes are thumbnailed and compared with a reference. Both a format
// mismatch and a colour gap above 4 count as failures.
TEST(BmpRows, ThumbnailsOfEveryLayoutStayCloseToAFullDecode)
{
    const auto factory = make_factory();
    for (const auto& c : layout_cases) {
        SCOPED_TRACE(c.name);
        const picture source = waves(c.alpha_at);
        const std::vector<BYTE> bytes = encode_bmp(source, c.layout);
        // Blocks of 7 (with partial ones at both edges) and of 2.
        for (const auto& [w, h] : {std::pair{20u, 13u}, std::pair{75u, 50u}}) {
            SCOPED_TRACE(w);
            pixels fast, slow;
            // fast and slow come from the same bytes at the same size, so only the decoding path
            // can set them apart.
            thumbnail_and_reference(factory.get(), source, bytes, w, h, fast, slow);
            EXPECT_EQ(fast.format, c.format);
            // Four levels per channel allow for rounding differences between averaging rows as
            // they are read and scaling a full decode.
            EXPECT_LE(worst_difference(fast, slow), 4);
            // Only the all-clear cases that keep alpha are checked here. Both results must agree,
            // so the plain-file rule that all-zero alpha reads as opaque also holds for the full
            // decode; at 20 x 13 the pixel checked is (10, 6).
            if (c.alpha_at == clear && fast.format == GUID_WICPixelFormat32bppBGRA) {
                const BYTE expected = c.layout.compression == 3 ? 0 : 255;
                EXPECT_EQ(colour_at(fast, w / 2, h / 2).a, expected);
                EXPECT_EQ(colour_at(slow, w / 2, h / 2).a, expected);
            }
        }
    }
}

TEST(BmpRows, RowsAreReadFromWhereTheStreamStood)
{
    // A picture inside a larger stream: the decoder starts at the stream's position.
    const auto factory = make_factory();
    const picture source = waves(varying);
    const std::vector<BYTE> plain = encode_bmp(source, 24);
    // 1000 bytes of 0x5A come before the BMP. Any row offset taken from the stream's start instead
    // of its position would land in that filler and give different pixels.
    std::vector<BYTE> embedded(1000 + plain.size(), 0x5A);
    std::copy(plain.begin(), plain.end(), embedded.begin() + 1000);

    // An ASSERT failure inside this lambda returns only from the lambda, but the failure is still
    // recorded for the test.
    const auto thumbnail = [&](const std::vector<BYTE>& bytes, std::size_t at, pixels& out) {
        const ref<IStream> stream = stream_of(bytes);
        LARGE_INTEGER to{};
        to.QuadPart = LONGLONG(at);
        ASSERT_EQ(stream->Seek(to, STREAM_SEEK_SET, nullptr), S_OK);
        ref<IWICBitmapDecoder> decoder;
        ref<IWICBitmapFrameDecode> frame;
        ASSERT_EQ(factory->CreateDecoderFromStream(stream.get(), nullptr,
                                                   WICDecodeMetadataCacheOnDemand, decoder.put()),
                  S_OK);
        ASSERT_EQ(decoder->GetFrame(0, frame.put()), S_OK);
        ref<IWICBitmap> scaled;
        ASSERT_EQ(scale(factory.get(), frame.get(), 20, 13, scaled), S_OK);
        ASSERT_EQ(read_pixels(scaled.get(), out), S_OK);
    };
    pixels inside, alone;
    thumbnail(embedded, 1000, inside);
    thumbnail(plain, 0, alone);
    // The sizes are asserted first so that a size mismatch stops before the byte comparison. The
    // same bytes scaled the same way must then match exactly, with no tolerance.
    ASSERT_EQ(inside.bytes.size(), alone.bytes.size());
    EXPECT_EQ(inside.bytes, alone.bytes);
}

TEST(BmpRows, AFileThatChangesAfterOpeningFailsCleanly)
{
    // The rows are read when the pixels are needed, from a stream that a broken disk or
    // another program may have changed since.
    const auto factory = make_factory();
    // A 24-bit file, an opaque 32-bit file and a top-down bit-field file without alpha, the kinds
    // the case list above expects to be read row by row.
    const std::vector<BYTE> files[] = {encode_bmp(waves(varying), 24),
                                       encode_bmp(waves(opaque), 32),
                                       encode_bmp(waves(varying), layout(32, 40, 3, 0, true))};
    const struct {
        const char* name;
        void (*change)(memory_stream&);
        HRESULT expected;
    } cases[] = {
        {"cut short", [](memory_stream& s) { s.cut(5000); }, WINCODEC_ERR_BADIMAGE},
        {"cut to nothing", [](memory_stream& s) { s.cut(0); }, WINCODEC_ERR_BADIMAGE},
        {"unreadable", [](memory_stream& s) { s.fail_reads(); }, WINCODEC_ERR_STREAMREAD},
    };
    for (const auto& c : cases)
        for (const auto& bytes : files)
            for (const bool reduced : {true, false}) {
                SCOPED_TRACE(testing::Message() << c.name << ", " << bytes.size() << " bytes, "
                                                << (reduced ? "thumbnail" : "whole"));
                // raw gives access to cut and fail_reads, which IStream lacks, while the decoder
                // sees the same object through stream.
                auto* raw = new memory_stream(bytes);
                const ref<IStream> stream(raw);
                ref<IWICBitmapDecoder> decoder;
                ref<IWICBitmapFrameDecode> frame;
                ref<IWICBitmap> bitmap, scaled;
                ASSERT_EQ(factory->CreateDecoderFromStream(
                              stream.get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.put()),
                          S_OK);
                ASSERT_EQ(decoder->GetFrame(0, frame.put()), S_OK);
                // Creating the bitmap must succeed before the change. The expected failures then
                // have to come from the later scale or lock, which read the rows after the stream
                // was altered.
                ASSERT_EQ(factory->CreateBitmapFromSource(frame.get(), WICBitmapCacheOnLoad,
                                                          bitmap.put()),
                          S_OK);
                // The change lands after loading and before any pixel access, the moment the test
                // is about.
                c.change(*raw);
                if (reduced) {
                    EXPECT_EQ(scale(factory.get(), bitmap.get(), 20, 13, scaled), c.expected);
                } else {
                    ref<IWICBitmapLock> lock;
                    EXPECT_EQ(bitmap->Lock(nullptr, WICBitmapLockRead, lock.put()), c.expected);
                }
            }
}

TEST(BmpRows, DamagedHeadersNeverCrashAThumbnail)
{
    // Every byte of the header and the masks changed in turn, and the file cut within
    // them; any result but a crash.
    const auto factory = make_factory();
    for (const auto& whole :
         {encode_bmp(waves(varying), 24), encode_bmp(waves(varying), layout(32, 40, 3)),
          encode_bmp(waves(varying), layout(32, 124, 3))}) {
        // The first 150 bytes cover the 14-byte file header plus a v5 header (14 + 124 = 138). For
        // the 40-byte header, they also cover its three masks (14 + 40 + 12 = 66).
        for (std::size_t at = 0; at < 150 && at < whole.size(); ++at)
            for (const BYTE flip : {0x01, 0x80, 0xFF}) {
                std::vector<BYTE> bytes = whole;
                bytes[at] ^= flip;
                ref<IWICBitmap> bitmap, scaled;
                // A damaged file may still decode; scaling is tried only then, and its result is
                // ignored.
                if (SUCCEEDED(decode(factory.get(), bytes, bitmap)))
                    scale(factory.get(), bitmap.get(), 20, 13, scaled);
            }
        // No prefix shorter than 150 bytes holds a header plus the rows of a 303 x 205 picture, so
        // every one must fail to decode.
        for (std::size_t size = 0; size < 150; ++size) {
            ref<IWICBitmap> bitmap;
            EXPECT_TRUE(FAILED(decode(
                factory.get(), std::vector<BYTE>(whole.begin(), whole.begin() + size), bitmap)));
        }
    }
}

} // namespace
} // namespace wic_test
