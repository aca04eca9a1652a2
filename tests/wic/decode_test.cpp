// Decoding: format by content, sizes and formats, exact pixels for the lossless formats,
// and clean failures for damaged and hostile files.
#include <gtest/gtest.h>

#include <tuple>

#include "helpers.h"

namespace wic_test {
namespace {

struct format_case {
    const char* name;
    std::vector<BYTE> (*encode)(const picture&);
    GUID container;
    GUID format;
    int tolerance; // JPEG is lossy
};

const format_case format_cases[] = {
    {"jpeg", [](const picture& p) { return encode_jpeg(p, 95); }, GUID_ContainerFormatJpeg,
     GUID_WICPixelFormat24bppBGR, 12},
    {"jpeg gray", [](const picture& p) { return encode_jpeg(p, 95, true); },
     GUID_ContainerFormatJpeg, GUID_WICPixelFormat8bppGray, 6},
    {"jpeg progressive", [](const picture& p) { return encode_jpeg(p, 95, false, true); },
     GUID_ContainerFormatJpeg, GUID_WICPixelFormat24bppBGR, 12},
    {"png rgb", [](const picture& p) { return encode_png(p, 3); }, GUID_ContainerFormatPng,
     GUID_WICPixelFormat24bppRGB, 0},
    {"png interlaced", [](const picture& p) { return encode_png(p, 3, true); },
     GUID_ContainerFormatPng, GUID_WICPixelFormat24bppRGB, 0},
    {"png gray", [](const picture& p) { return encode_png(p, 1); }, GUID_ContainerFormatPng,
     GUID_WICPixelFormat8bppGray, 0},
    {"png rgba", [](const picture& p) { return encode_png(p, 4); }, GUID_ContainerFormatPng,
     GUID_WICPixelFormat32bppBGRA, 0},
    {"png rgb 16 bit", [](const picture& p) { return encode_png(p, 3, false, 16); },
     GUID_ContainerFormatPng, GUID_WICPixelFormat32bppBGR, 0},
    {"bmp 24", [](const picture& p) { return encode_bmp(p, 24); }, GUID_ContainerFormatBmp,
     GUID_WICPixelFormat24bppRGB, 0},
    {"bmp 24 top-down", [](const picture& p) { return encode_bmp(p, 24, true); },
     GUID_ContainerFormatBmp, GUID_WICPixelFormat24bppRGB, 0},
    {"bmp 32", [](const picture& p) { return encode_bmp(p, 32); }, GUID_ContainerFormatBmp,
     GUID_WICPixelFormat32bppBGRA, 0},
};

TEST(Decode, EachFormatGivesItsSizeFormatAndPixels)
{
    const auto factory = make_factory();
    // Odd sizes exercise the row padding.
    const picture source = make_picture(37, 21, [](UINT x, UINT y) {
        return rgba{BYTE(x * 6), BYTE(y * 11), BYTE(200 - x * 2 - y), BYTE(255 - y * 3)};
    });
    for (const auto& c : format_cases) {
        SCOPED_TRACE(c.name);
        const std::vector<BYTE> bytes = c.encode(source);
        const ref<IStream> stream = stream_of(bytes);
        ref<IWICBitmapDecoder> decoder;
        ASSERT_EQ(factory->CreateDecoderFromStream(stream.get(), nullptr,
                                                   WICDecodeMetadataCacheOnDemand, decoder.put()),
                  S_OK);
        GUID container{};
        UINT frames = 0;
        EXPECT_EQ(decoder->GetContainerFormat(&container), S_OK);
        EXPECT_EQ(container, c.container);
        EXPECT_EQ(decoder->GetFrameCount(&frames), S_OK);
        EXPECT_EQ(frames, 1u);
        ref<IWICBitmapFrameDecode> frame;
        EXPECT_EQ(decoder->GetFrame(1, frame.put()), WINCODEC_ERR_FRAMEMISSING);
        ASSERT_EQ(decoder->GetFrame(0, frame.put()), S_OK);

        // The frame itself and a bitmap made from it give the same pixels.
        ref<IWICBitmap> bitmap;
        ASSERT_EQ(factory->CreateBitmapFromSource(frame.get(), WICBitmapCacheOnLoad, bitmap.put()),
                  S_OK);
        for (IWICBitmapSource* s : {static_cast<IWICBitmapSource*>(frame.get()),
                                    static_cast<IWICBitmapSource*>(bitmap.get())}) {
            pixels p;
            ASSERT_EQ(read_pixels(s, p), S_OK);
            EXPECT_EQ(p.width, 37u);
            EXPECT_EQ(p.height, 21u);
            EXPECT_EQ(p.format, c.format);
            int worst = 0;
            for (UINT y = 0; y < p.height; ++y)
                for (UINT x = 0; x < p.width; ++x) {
                    rgba expected = source.at(x, y);
                    if (c.format == GUID_WICPixelFormat8bppGray)
                        expected.g = expected.b = expected.r;
                    worst = std::max(worst, max_difference(colour_at(p, x, y), expected));
                    if (c.format == GUID_WICPixelFormat32bppBGRA) {
                        EXPECT_EQ(colour_at(p, x, y).a, expected.a);
                    }
                }
            EXPECT_LE(worst, c.tolerance);
        }
    }
}

TEST(Decode, CmykJpegBecomesBgr)
{
    // Inks as the usual tools store them (inverted): 255 means none.
    const auto factory = make_factory();
    const std::vector<BYTE> ink = {255, 0, 255, 255, 255, 255, 255, 128};
    std::vector<BYTE> cmyk;
    for (int i = 0; i < 16 * 8; ++i)
        cmyk.insert(cmyk.end(), ink.begin() + (i % 16 < 8 ? 0 : 4),
                    ink.begin() + (i % 16 < 8 ? 4 : 8));
    tjhandle handle = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    ASSERT_EQ(
        tjCompress2(handle, cmyk.data(), 16, 0, 8, TJPF_CMYK, &jpeg, &size, TJSAMP_444, 100, 0), 0);
    const std::vector<BYTE> bytes(jpeg, jpeg + size);
    tjFree(jpeg);
    tjDestroy(handle);

    ref<IWICBitmap> bitmap;
    ASSERT_EQ(decode(factory.get(), bytes, bitmap), S_OK);
    pixels p;
    ASSERT_EQ(read_pixels(bitmap.get(), p), S_OK);
    EXPECT_EQ(p.format, GUID_WICPixelFormat24bppBGR);
    EXPECT_LE(max_difference(colour_at(p, 2, 4), rgba{255, 0, 255, 255}), 8);
    EXPECT_LE(max_difference(colour_at(p, 13, 4), rgba{128, 128, 128, 255}), 8);
}

TEST(Decode, FormatIsTakenFromTheContent)
{
    // The stream carries no name; a JPEG saved as .png is still a JPEG.
    const auto factory = make_factory();
    ref<IWICBitmap> bitmap;
    ASSERT_EQ(decode(factory.get(), encode_jpeg(gradient(16, 8)), bitmap), S_OK);
    GUID format{};
    EXPECT_EQ(bitmap->GetPixelFormat(&format), S_OK);
    EXPECT_EQ(format, GUID_WICPixelFormat24bppBGR);
}

// Failures: every damaged file gives a failure code, from loading or at the latest from
// the first access to its pixels, and never a crash.
HRESULT load_and_touch(IWICImagingFactory* factory, const std::vector<BYTE>& bytes)
{
    ref<IWICBitmap> bitmap;
    HRESULT hr = decode(factory, bytes, bitmap);
    if (FAILED(hr))
        return hr;
    pixels p;
    return read_pixels(bitmap.get(), p);
}

TEST(Decode, GarbageAndUnknownFormatsFindNoDecoder)
{
    const auto factory = make_factory();
    const std::vector<std::vector<BYTE>> inputs = {
        {},
        {0x00},
        {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0},
        std::vector<BYTE>(1000, 0xAB),
    };
    for (const auto& bytes : inputs)
        EXPECT_EQ(load_and_touch(factory.get(), bytes), WINCODEC_ERR_COMPONENTNOTFOUND);
}

TEST(Decode, TruncatedFilesFail)
{
    const auto factory = make_factory();
    const picture p = gradient(64, 48);
    // Each with the length of its tail that a decoder may lack (the JPEG end marker, the
    // PNG image data, the last pixel of a BMP).
    const std::vector<std::tuple<const char*, std::vector<BYTE>, std::ptrdiff_t>> files = {
        {"jpeg", encode_jpeg(p), 2}, {"jpeg progressive", encode_jpeg(p, 90, false, true), 2},
        {"png", encode_png(p), 30},  {"png interlaced", encode_png(p, 3, true), 30},
        {"bmp", encode_bmp(p), 3},
    };
    for (const auto& [name, whole, tail] : files) {
        SCOPED_TRACE(name);
        ASSERT_EQ(load_and_touch(factory.get(), whole), S_OK);
        for (const double fraction : {0.01, 0.1, 0.5, 0.9}) {
            SCOPED_TRACE(fraction);
            const std::vector<BYTE> cut(whole.begin(),
                                        whole.begin() + std::ptrdiff_t(whole.size() * fraction));
            ref<IWICBitmap> bitmap;
            EXPECT_TRUE(FAILED(decode(factory.get(), cut, bitmap)));
        }
        // Pixels are decoded when first needed, but a file cut short fails to load.
        const std::vector<BYTE> cut(whole.begin(), whole.end() - tail);
        ref<IWICBitmap> bitmap;
        EXPECT_TRUE(FAILED(decode(factory.get(), cut, bitmap)));
    }
}

TEST(Decode, CorruptedBytesNeverCrash)
{
    const auto factory = make_factory();
    const picture p = gradient(40, 30);
    for (const auto& whole : {encode_jpeg(p), encode_png(p), encode_bmp(p)}) {
        for (std::size_t at = 0; at < whole.size(); at += 7) {
            std::vector<BYTE> bytes = whole;
            bytes[at] ^= 0x5A;
            load_and_touch(factory.get(), bytes); // any result, but no crash or leak
        }
    }
}

// An 8 x 8 JPEG whose frame header is patched to claim side x side pixels.
std::vector<BYTE> small_jpeg_claiming(UINT side)
{
    std::vector<BYTE> jpeg = encode_jpeg(gradient(8, 8));
    for (std::size_t i = 0; i + 9 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 5] = jpeg[i + 7] = BYTE(side >> 8);
            jpeg[i + 6] = jpeg[i + 8] = BYTE(side);
            break;
        }
    return jpeg;
}

TEST(Decode, OversizedPicturesAreRefusedBeforeAllocating)
{
    const auto factory = make_factory();
    // Headers alone: a decoder that allocated first would fail differently or not at all.
    EXPECT_EQ(load_and_touch(factory.get(), png_header_only(100000, 100000)),
              WINCODEC_ERR_IMAGESIZEOUTOFRANGE);
    EXPECT_EQ(load_and_touch(factory.get(), png_header_only(65536, 1)),
              WINCODEC_ERR_IMAGESIZEOUTOFRANGE);
    EXPECT_EQ(load_and_touch(factory.get(), png_header_only(20000, 20000)),
              WINCODEC_ERR_IMAGESIZEOUTOFRANGE); // 4e8 pixels > 2^28

    std::vector<BYTE> bmp = encode_bmp(gradient(2, 2));
    const auto set_le = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bmp[at + std::size_t(i)] = BYTE(v >> (8 * i));
    };
    set_le(18, 70000);
    EXPECT_EQ(load_and_touch(factory.get(), bmp), WINCODEC_ERR_IMAGESIZEOUTOFRANGE);
    set_le(18, 30000);
    set_le(22, 30000);
    EXPECT_EQ(load_and_touch(factory.get(), bmp), WINCODEC_ERR_IMAGESIZEOUTOFRANGE);

    EXPECT_EQ(load_and_touch(factory.get(), small_jpeg_claiming(60000)),
              WINCODEC_ERR_IMAGESIZEOUTOFRANGE);
}

TEST(Decode, ShortDataClaimingAHugePictureIsRefused)
{
    // 16000 x 16000 is within the limits, but a few hundred bytes cannot hold it: loading
    // must fail without taking the picture's memory first.
    const auto factory = make_factory();
    ref<IWICBitmap> bitmap;
    EXPECT_EQ(decode(factory.get(), small_jpeg_claiming(16000), bitmap), WINCODEC_ERR_BADIMAGE);

    // A PNG of that size whose image data is one tiny chunk.
    std::vector<BYTE> png = png_header_only(16000, 16000);
    const std::vector<BYTE> tail = encode_png(gradient(1, 1));
    png.insert(png.end(), tail.begin() + 33, tail.end()); // its IDAT and IEND
    EXPECT_EQ(decode(factory.get(), png, bitmap), WINCODEC_ERR_BADIMAGE);
}

void set_le(std::vector<BYTE>& bytes, std::size_t at, std::uint32_t value, int size = 4)
{
    for (int i = 0; i < size; ++i)
        bytes[at + std::size_t(i)] = BYTE(value >> (8 * i));
}

// A file and info header (of `header` bytes) of a BMP, without palette or rows.
std::vector<BYTE> bmp_header(std::uint32_t header, std::uint32_t width, std::uint32_t height,
                             std::uint32_t bits, std::uint32_t compression, std::uint32_t offset)
{
    std::vector<BYTE> bytes(14 + header, 0);
    bytes[0] = 'B';
    bytes[1] = 'M';
    set_le(bytes, 10, offset);
    set_le(bytes, 14, header);
    if (header == 12) {
        set_le(bytes, 18, width, 2);
        set_le(bytes, 20, height, 2);
        set_le(bytes, 22, 1, 2);
        set_le(bytes, 24, bits, 2);
    } else {
        set_le(bytes, 18, width);
        set_le(bytes, 22, height);
        set_le(bytes, 26, 1, 2);
        set_le(bytes, 28, bits, 2);
        set_le(bytes, 30, compression);
    }
    set_le(bytes, 2, std::uint32_t(bytes.size()));
    return bytes;
}

// 8 x 4 pixels of 8 bits, run-length coded: one run per row, then the end.
std::vector<BYTE> rle8_bmp()
{
    std::vector<BYTE> bytes = bmp_header(40, 8, 4, 8, 1, 14 + 40 + 256 * 4);
    for (std::uint32_t i = 0; i < 256; ++i)
        put_le(bytes, i * 0x010101u, 4);
    for (BYTE row = 0; row < 4; ++row)
        bytes.insert(bytes.end(), {8, BYTE(row * 60), 0, 0});
    bytes.insert(bytes.end(), {0, 1});
    set_le(bytes, 2, std::uint32_t(bytes.size()));
    return bytes;
}

TEST(Decode, BmpWhoseRowsCannotBeReadIsRefused)
{
    // Each would decode to rows that are not in the file: zeros, or nothing at all.
    const auto factory = make_factory();
    const auto with_compression = [](std::uint32_t compression) {
        std::vector<BYTE> bytes = encode_bmp(gradient(4, 4), 24);
        set_le(bytes, 30, compression);
        return bytes;
    };
    // A core header's rows placed before its end; 26 header bytes and 16 of rows.
    std::vector<BYTE> inside = bmp_header(12, 4, 4, 8, 0, 0);
    inside.resize(inside.size() + 16, 0x33);
    const std::vector<BYTE> rle = rle8_bmp();
    const struct {
        const char* name;
        std::vector<BYTE> bytes;
    } cases[] = {
        // The fuzzer's 54 bytes: 16384 x 16384 pixels and no rows at all.
        {"fuzzer's header alone", bmp_header(40, 16384, 16384, 24, 0x80000000u, 54)},
        {"compression 0x80000000", with_compression(0x80000000u)},
        {"compression 0xFFFFFFFF", with_compression(0xFFFFFFFFu)},
        {"compression 4 (JPEG)", with_compression(4)},
        {"compression 5 (PNG)", with_compression(5)},
        {"compression 6", with_compression(6)},
        {"run-length", rle},
        {"run-length cut short", std::vector<BYTE>(rle.begin(), rle.end() - 7)},
        {"rows inside the header", inside},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ref<IWICBitmap> bitmap;
        EXPECT_TRUE(FAILED(decode(factory.get(), c.bytes, bitmap)));
    }
    // The same file with the compression it names decodes.
    ref<IWICBitmap> bitmap;
    EXPECT_EQ(decode(factory.get(), with_compression(0), bitmap), S_OK);
}

TEST(Decode, InjectedFailureStopsTheDecoder)
{
    const auto factory = make_factory();
    const std::vector<BYTE> png = encode_png(gradient(4, 4));
    wic::testing::set_decoder_failure(WINCODEC_ERR_BADIMAGE);
    ref<IWICBitmap> bitmap;
    EXPECT_EQ(decode(factory.get(), png, bitmap), WINCODEC_ERR_BADIMAGE);
    wic::testing::set_decoder_failure(S_OK);
    EXPECT_EQ(decode(factory.get(), png, bitmap), S_OK);
}

TEST(Decode, ReadsFromTheStreamPosition)
{
    const auto factory = make_factory();
    std::vector<BYTE> bytes(5, 0xEE);
    const std::vector<BYTE> png = encode_png(gradient(4, 4));
    bytes.insert(bytes.end(), png.begin(), png.end());
    const ref<IStream> stream = stream_of(bytes);
    LARGE_INTEGER skip{};
    skip.QuadPart = 5;
    ASSERT_EQ(stream->Seek(skip, STREAM_SEEK_SET, nullptr), S_OK);
    ref<IWICBitmapDecoder> decoder;
    EXPECT_EQ(factory->CreateDecoderFromStream(stream.get(), nullptr,
                                               WICDecodeMetadataCacheOnDemand, decoder.put()),
              S_OK);
}

} // namespace
} // namespace wic_test
