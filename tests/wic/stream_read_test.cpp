// Pictures are read from their stream while they decode: opening one reads little of it, a
// file that changes after opening fails at the first access to its pixels, and the pixels
// are those of a decode from memory.
#include <gtest/gtest.h>

#include <random>

#include "helpers.h"

namespace wic_test {
namespace {

// Pairs a label with an encoder. The lambdas below capture nothing, so each one converts to this
// plain function pointer. Two tests skip an entry by comparing its label with "bmp palette", so
// renaming that entry changes which formats they run.
struct encoded_case {
    const char* name;
    std::vector<BYTE> (*encode)(const picture&);
};

// Covers baseline, gray and progressive JPEG, three kinds of PNG and two BMP depths. The trailing
// encoder arguments pick quality, gray, progressive, channel count, interlacing or bit depth, as
// the encode helpers take them.
const encoded_case formats[] = {
    {"jpeg", [](const picture& p) { return encode_jpeg(p, 95); }},
    {"jpeg gray", [](const picture& p) { return encode_jpeg(p, 95, true); }},
    {"jpeg progressive", [](const picture& p) { return encode_jpeg(p, 95, false, true); }},
    {"png rgb", [](const picture& p) { return encode_png(p, 3); }},
    {"png interlaced", [](const picture& p) { return encode_png(p, 3, true); }},
    {"png rgba", [](const picture& p) { return encode_png(p, 4); }},
    {"bmp 24", [](const picture& p) { return encode_bmp(p, 24); }},
    {"bmp palette",
     [](const picture& p) {
         // Only the depth is set; every other field keeps its bmp_layout default.
         bmp_layout layout;
         layout.bits = 8;
         return encode_bmp(p, layout);
     }},
};

// Noise compresses badly, so the files are large beside what a decoder buffers.
picture noise(UINT width, UINT height)
{
    // A fixed seed gives the same picture for the same size on every call and every run, so file
    // sizes and pixel comparisons repeat exactly.
    std::mt19937 random(3);
    return make_picture(width, height, [&](UINT, UINT) {
        const auto v = random();
        // Alpha is 128 plus a value below 128, so it always lies in 128..255 and never reaches
        // zero.
        return rgba{BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(128 + (v >> 24) % 128)};
    });
}

// Keeps what open() builds so a test can still reach the stream's hooks once the bitmap exists.
// Members are destroyed in reverse order, so bitmap is released before keep lets go of the stream.
struct opened {
    memory_stream* stream = nullptr; // owned by `keep`
    ref<IStream> keep;
    ref<IWICBitmap> bitmap;
};

// Decoder, frame and bitmap, as loading a picture does; the bitmap outlives the others.
void open(IWICImagingFactory* factory, const std::vector<BYTE>& bytes, opened& out)
{
    out.stream = new memory_stream(bytes);
    out.keep = ref<IStream>(out.stream);
    ref<IWICBitmapDecoder> decoder;
    ref<IWICBitmapFrameDecode> frame;
    // WICDecodeMetadataCacheOnDemand means creating the decoder does not ask for all metadata to
    // be read up front.
    ASSERT_EQ(factory->CreateDecoderFromStream(out.keep.get(), nullptr,
                                               WICDecodeMetadataCacheOnDemand, decoder.put()),
              S_OK);
    ASSERT_EQ(decoder->GetFrame(0, frame.put()), S_OK);
    // WICBitmapCacheOnLoad is requested here, yet the tests below expect the stream to be read
    // again at the first pixel access after this returns.
    ASSERT_EQ(factory->CreateBitmapFromSource(frame.get(), WICBitmapCacheOnLoad, out.bitmap.put()),
              S_OK);
}

TEST(StreamRead, OpeningReadsLittleOfALargeFile)
{
    // A bitmap that held its compressed file would cost as much memory as the file is
    // large; the thumbnail then reads what it needs.
    const auto factory = make_factory();
    const picture source = noise(1200, 900);
    for (const auto& c : formats) {
        if (std::string(c.name) == "bmp palette")
            continue; // decoded whole when the bitmap is made
        SCOPED_TRACE(c.name);
        const std::vector<BYTE> bytes = c.encode(source);
        // The size floor gives the one-eighth bound weight. For a 2,000,000-byte file, opening may
        // read at most 249,999 bytes, because the check is strictly below 250,000.
        ASSERT_GT(bytes.size(), 1000000u);
        opened file;
        open(factory.get(), bytes, file);
        EXPECT_LT(file.stream->bytes_read(), bytes.size() / 8);
        ref<IWICBitmap> scaled;
        // 140 by 105 keeps the 4:3 shape of 1200 by 900.
        ASSERT_EQ(scale(factory.get(), file.bitmap.get(), 140, 105, scaled), S_OK);
        pixels p;
        EXPECT_EQ(read_pixels(scaled.get(), p), S_OK);
    }
}

TEST(StreamRead, AFileThatChangesAfterOpeningFailsAtFirstAccess)
{
    const auto factory = make_factory();
    const picture source = gradient(301, 203);
    // Each change is paired with the HRESULT expected at the first pixel access. Truncation of any
    // length must give WINCODEC_ERR_BADIMAGE, and a stream whose reads fail must give
    // WINCODEC_ERR_STREAMREAD.
    const struct {
        const char* name;
        void (*change)(memory_stream&, std::size_t size);
        HRESULT expected;
    } changes[] = {
        {"cut in half", [](memory_stream& s, std::size_t size) { s.cut(size / 2); },
         WINCODEC_ERR_BADIMAGE},
        {"cut by a byte", [](memory_stream& s, std::size_t size) { s.cut(size - 1); },
         WINCODEC_ERR_BADIMAGE},
        {"cut to nothing", [](memory_stream& s, std::size_t) { s.cut(0); }, WINCODEC_ERR_BADIMAGE},
        {"unreadable", [](memory_stream& s, std::size_t) { s.fail_reads(); },
         WINCODEC_ERR_STREAMREAD},
    };
    for (const auto& format : formats) {
        if (std::string(format.name) == "bmp palette")
            continue; // decoded whole when the bitmap is made
        const std::vector<BYTE> bytes = format.encode(source);
        for (const auto& change : changes)
            for (const bool thumbnail : {true, false}) {
                SCOPED_TRACE(testing::Message() << format.name << ", " << change.name << ", "
                                                << (thumbnail ? "thumbnail" : "whole"));
                opened file;
                open(factory.get(), bytes, file);
                // The change comes after open() returns, so the decoder, frame and bitmap all
                // exist before the file shrinks or starts failing.
                change.change(*file.stream, bytes.size());
                if (thumbnail) {
                    ref<IWICBitmap> scaled;
                    EXPECT_EQ(scale(factory.get(), file.bitmap.get(), 30, 20, scaled),
                              change.expected);
                } else {
                    ref<IWICBitmapLock> lock;
                    EXPECT_EQ(file.bitmap->Lock(nullptr, WICBitmapLockRead, lock.put()),
                              change.expected);
                }
                // The failure is no lasting state: the file as it was decodes again.
                opened again;
                // again wraps a new memory_stream over the untouched byte vector, so only state
                // kept beyond the first stream could make this decode fail.
                open(factory.get(), bytes, again);
                pixels p;
                EXPECT_EQ(read_pixels(again.bitmap.get(), p), S_OK);
            }
    }
}

TEST(StreamRead, AReadFailureAnywhereGivesAStreamReadFailure)
{
    // Wherever the disk fails, while opening or while decoding, the failure is the
    // stream's and not a damaged picture.
    const auto factory = make_factory();
    const picture source = gradient(301, 203);
    for (const auto& format : formats) {
        const std::vector<BYTE> bytes = format.encode(source);
        // The failing reads start at the very beginning, near the start, a little further in, in
        // the middle and near the end, so the first failure lands in different steps of the chain.
        for (const std::size_t from : {std::size_t(0), std::size_t(20), std::size_t(300),
                                       bytes.size() / 2, bytes.size() - 16}) {
            SCOPED_TRACE(testing::Message() << format.name << ", from " << from);
            auto* raw = new memory_stream(bytes);
            const ref<IStream> stream(raw);
            raw->fail_reads_from(from);
            ref<IWICBitmapDecoder> decoder;
            ref<IWICBitmapFrameDecode> frame;
            ref<IWICBitmap> bitmap;
            // Each step runs only while every earlier one succeeded, so hr ends as the first
            // failure's code. If all steps succeed, the final read_pixels must return the read
            // failure itself.
            HRESULT hr = factory->CreateDecoderFromStream(
                stream.get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.put());
            if (SUCCEEDED(hr))
                hr = decoder->GetFrame(0, frame.put());
            if (SUCCEEDED(hr))
                hr = factory->CreateBitmapFromSource(frame.get(), WICBitmapCacheOnLoad,
                                                     bitmap.put());
            if (SUCCEEDED(hr)) {
                pixels p;
                hr = read_pixels(bitmap.get(), p);
            }
            // bmp palette stays in here, so a read failure must keep its own code even for the
            // format that is decoded whole when its bitmap is made.
            EXPECT_EQ(hr, WINCODEC_ERR_STREAMREAD);
        }
    }
}

TEST(StreamRead, AFileThatChangesBeforeItsBitmapIsMadeFails)
{
    // A BMP that only stb_image reads is decoded when its bitmap is made.
    const auto factory = make_factory();
    bmp_layout layout;
    layout.bits = 8;
    const std::vector<BYTE> bytes = encode_bmp(gradient(37, 21), layout);
    for (const std::size_t size : {std::size_t(0), bytes.size() / 2, bytes.size() - 1}) {
        SCOPED_TRACE(size);
        auto* raw = new memory_stream(bytes);
        const ref<IStream> stream(raw);
        ref<IWICBitmapDecoder> decoder;
        ref<IWICBitmapFrameDecode> frame;
        ASSERT_EQ(factory->CreateDecoderFromStream(stream.get(), nullptr,
                                                   WICDecodeMetadataCacheOnDemand, decoder.put()),
                  S_OK);
        ASSERT_EQ(decoder->GetFrame(0, frame.put()), S_OK);
        // The cut comes after GetFrame has succeeded and before the bitmap is made, which is the
        // step that decodes this BMP, so that call must report a damaged picture.
        raw->cut(size);
        ref<IWICBitmap> bitmap;
        EXPECT_EQ(factory->CreateBitmapFromSource(frame.get(), WICBitmapCacheOnLoad, bitmap.put()),
                  WINCODEC_ERR_BADIMAGE);
    }
}

// The whole picture as TurboJPEG decodes the file from memory.
std::vector<BYTE> reference_decode(const std::vector<BYTE>& jpeg, bool gray, UINT& stride)
{
    tjhandle handle = tjInitDecompress();
    int width = 0, height = 0, subsampling = 0, colours = 0;
    tjDecompressHeader3(handle, jpeg.data(), jpeg.size(), &width, &height, &subsampling, &colours);
    // Rows are padded to a multiple of four bytes. For the 203-pixel-wide colour case, 203*3=609
    // rounds up to 612; for gray, 203 rounds up to 204.
    stride = (UINT(width) * (gray ? 1 : 3) + 3) / 4 * 4;
    std::vector<BYTE> out(std::size_t(stride) * UINT(height));
    tjDecompress2(handle, jpeg.data(), jpeg.size(), out.data(), width, int(stride), height,
                  gray ? TJPF_GRAY : TJPF_BGR, 0);
    tjDestroy(handle);
    return out;
}

TEST(StreamRead, JpegPixelsAreThoseOfADecodeFromMemory)
{
    const auto factory = make_factory();
    // 203 by 157 is not a multiple of 8 in either direction, so partial JPEG blocks along the
    // right and bottom edges are compared too.
    const picture source = noise(203, 157);
    const struct {
        const char* name;
        std::vector<BYTE> bytes;
        bool gray;
    } cases[] = {
        {"baseline", encode_jpeg(source, 90), false},
        {"gray", encode_jpeg(source, 90, true), true},
        {"progressive", encode_jpeg(source, 90, false, true), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UINT stride = 0;
        const std::vector<BYTE> expected = reference_decode(c.bytes, c.gray, stride);
        ref<IWICBitmap> bitmap;
        ASSERT_EQ(decode(factory.get(), c.bytes, bitmap), S_OK);
        std::vector<BYTE> actual(expected.size());
        // The buffer has the reference's size and row stride, so CopyPixels puts each row where
        // the reference has it.
        ASSERT_EQ(bitmap->CopyPixels(nullptr, stride, UINT(actual.size()), actual.data()), S_OK);
        // EXPECT_TRUE on the vector comparison reports a mismatch without printing both buffers.
        EXPECT_TRUE(actual == expected);
    }
}

} // namespace
} // namespace wic_test
