/*
 * Writes bitmaps as raw records to a memory stream and reads them back through a second factory. A
 * record is a raw_header_t of data size, width, height and pixel format GUID in its swapped stored
 * form, followed by the bitmap's padded rows. The tests pin the golden header, byte-for-byte round
 * trips, and that malformed records fail, mostly with E_INVALIDARG or E_FAIL, while the target
 * holder keeps its bitmap.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "image/image_fixture.h"

namespace {

namespace image = trovix::windows::image;

using stream_t = trovix::memory_stream<unsigned char>;

std::vector<unsigned char> pattern_bytes(std::size_t size)
{
    std::vector<unsigned char> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>(i * 7 + 3);
    return bytes;
}

std::vector<unsigned char> header_bytes(std::uint32_t data_size, std::uint32_t width,
                                        std::uint32_t height, const GUID& format)
{
    image::raw_header_t header{data_size, width, height, format};
    std::vector<unsigned char> bytes(image::raw_header_size);
    std::memcpy(bytes.data(), &header, bytes.size());
    // Builds the header the way a record stores it: the native struct, then swapped.
    image::swap_raw_header(bytes.data());
    return bytes;
}

void append(stream_t& stream, const std::vector<unsigned char>& bytes)
{
    // An ASSERT here leaves only this helper, so the calling test goes on after a short write.
    ASSERT_EQ(stream.write(bytes.data(), bytes.size()), bytes.size());
}

class Record : public ::testing::Test {
protected:
    // Two factories, so each round trip shows a record written by one is readable by another.
    image::factory writer{COINIT_APARTMENTTHREADED};
    image::factory reader{COINIT_APARTMENTTHREADED};
};

TEST_F(Record, RoundTripsAcrossFactories)
{
    struct round_trip {
        std::uint32_t width, height;
        GUID format;
        std::uint32_t stride;
    };
    // stride is each row padded to 4 bytes: 105 pixels at 16 bits are 210, padded to 212; 3 pixels
    // at 24 bits are 9, padded to 12.
    const round_trip cases[] = {
        {140, 105, GUID_WICPixelFormat16bppBGR565, 280},
        {105, 140, GUID_WICPixelFormat16bppBGR565, 212}, // padded rows
        {1, 1, GUID_WICPixelFormat16bppBGR565, 4},
        {3, 2, GUID_WICPixelFormat24bppBGR, 12},
        {5, 3, GUID_WICPixelFormat32bppBGR, 20},
    };
    for (const round_trip& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
        image::bitmap_ptr source;
        ASSERT_EQ(image_test::make_bitmap(writer, c.width, c.height, c.format,
                                          pattern_bytes(std::size_t{c.stride} * c.height), source),
                  S_OK);
        stream_t stream;
        ASSERT_EQ(writer.write_bitmap(source, stream), S_OK);
        // The record is the header plus stride*height bytes, e.g. 28 + 280*105 = 29428 for the
        // first case.
        ASSERT_EQ(stream.size(), image::raw_header_size + std::size_t{c.stride} * c.height);

        image::bitmap_ptr target;
        ASSERT_EQ(reader.read_bitmap(stream, target), S_OK);
        image::pixel_format_info_t info{};
        ASSERT_EQ(reader.get_format_info(target.get(), info), S_OK);
        EXPECT_EQ(info.format, c.format);
        image::rect_t size{};
        ASSERT_EQ(reader.get_size(target.get(), size), S_OK);
        EXPECT_EQ(size.width, c.width);
        EXPECT_EQ(size.height, c.height);
        EXPECT_EQ(image_test::buffer_of(reader, target), image_test::buffer_of(writer, source));
    }
}

TEST_F(Record, WritesTheGoldenHeader)
{
    image::bitmap_ptr source;
    ASSERT_EQ(writer.create_bitmap({0, 0, 140, 105}, GUID_WICPixelFormat16bppBGR565, source), S_OK);
    stream_t stream;
    ASSERT_EQ(writer.write_bitmap(source, stream), S_OK);
    std::vector<unsigned char> head(image::raw_header_size);
    ASSERT_EQ(stream.read(head.data(), head.size()), head.size());
    const std::vector<unsigned char> golden = {
        0x00, 0x00, 0x72, 0xD8, 0x00, 0x00, 0x00, 0x8C, 0x00, 0x00, 0x00, 0x69, 0x6F, 0xDD,
        0xC3, 0x24, 0x4E, 0x03, 0x4B, 0xFE, 0xB1, 0x85, 0x3D, 0x77, 0x76, 0x8D, 0xC9, 0x0A};
    EXPECT_EQ(head, golden);
    // The writer's lock is gone again.
    image::lock_ptr lock;
    EXPECT_EQ(writer.lock_bitmap(source, lock), S_OK);
}

TEST_F(Record, WriteRefusesAnEmptyHolder)
{
    stream_t stream;
    image::bitmap_ptr none;
    // An empty holder is refused before anything reaches the stream.
    EXPECT_EQ(writer.write_bitmap(none, stream), E_INVALIDARG);
    EXPECT_EQ(stream.size(), 0u);
}

TEST_F(Record, HostileRecordsFailWithoutTouchingTheTarget)
{
    const GUID bgr565 = GUID_WICPixelFormat16bppBGR565;
    const GUID unknown{0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    auto with_pixels = [](std::vector<unsigned char> head, std::size_t pixels) {
        const auto body = pattern_bytes(pixels);
        head.insert(head.end(), body.begin(), body.end());
        return head;
    };
    struct hostile {
        const char* what;
        std::vector<unsigned char> bytes;
        HRESULT expected; // S_OK: any failure will do
    };
    // Zero sides, sizes that overflow and a data size one off the padded 29400 give E_INVALIDARG,
    // as does an empty stream; a stream shorter than the 28-byte header or than the pixels gives
    // E_FAIL. The 4 GB case: 65535 pixels at 16 bits are 131070 bytes, padded to 131072, times
    // 32767 rows is 4294836224.
    const hostile cases[] = {
        {"empty stream", {}, E_INVALIDARG},
        {"27 bytes", std::vector<unsigned char>(27, 0), E_FAIL},
        {"width 0", with_pixels(header_bytes(0, 0, 5, bgr565), 0), E_INVALIDARG},
        {"height 0", with_pixels(header_bytes(0, 5, 0, bgr565), 0), E_INVALIDARG},
        {"huge sides", with_pixels(header_bytes(8, 0xFFFFFFFFu, 0xFFFFFFFFu, bgr565), 8),
         E_INVALIDARG},
        {"size that wraps 32 bits", header_bytes(0, 65536, 65536, GUID_WICPixelFormat32bppBGR),
         E_INVALIDARG},
        {"data size one more", with_pixels(header_bytes(29401, 140, 105, bgr565), 29401),
         E_INVALIDARG},
        {"data size one less", with_pixels(header_bytes(29399, 140, 105, bgr565), 29399),
         E_INVALIDARG},
        {"pixels one short", with_pixels(header_bytes(29400, 140, 105, bgr565), 29399), E_FAIL},
        // 65535 x 32767 at 16 bits is a consistent 4 GB header with no pixels behind it.
        {"claims far more than is left", header_bytes(4294836224u, 65535, 32767, bgr565), E_FAIL},
        {"unknown format", with_pixels(header_bytes(16, 2, 2, unknown), 16), S_OK},
        {"picture over the size limit", with_pixels(header_bytes(140000, 70000, 1, bgr565), 140000),
         S_OK},
    };
    for (const hostile& c : cases) {
        SCOPED_TRACE(c.what);
        image::bitmap_ptr target;
        // Each case starts from a fresh 1x1 bitmap so the check after the read can see it was
        // kept.
        ASSERT_EQ(reader.create_bitmap({0, 0, 1, 1}, bgr565, target), S_OK);
        IWICBitmap* const kept = target.get();
        stream_t stream;
        append(stream, c.bytes);
        const HRESULT result = reader.read_bitmap(stream, target);
        EXPECT_TRUE(FAILED(result));
        if (c.expected != S_OK) {
            EXPECT_EQ(result, c.expected);
        }
        EXPECT_EQ(target.get(), kept);
    }
}

TEST_F(Record, ReadPositionAtTheEndIsAShortRecord)
{
    image::bitmap_ptr source;
    ASSERT_EQ(writer.create_bitmap({0, 0, 2, 2}, GUID_WICPixelFormat16bppBGR565, source), S_OK);
    stream_t stream;
    ASSERT_EQ(writer.write_bitmap(source, stream), S_OK);
    image::bitmap_ptr target;
    // The read leaves the stream positioned past the record, so the second read finds nothing and
    // gives E_FAIL.
    ASSERT_EQ(reader.read_bitmap(stream, target), S_OK);
    // A second read finds no record behind the first.
    EXPECT_EQ(reader.read_bitmap(stream, target), E_FAIL);

    stream_t short_stream;
    append(short_stream, std::vector<unsigned char>(27, 1));
    image::bitmap_ptr none;
    // 27 bytes are one short of the header: the read gives E_FAIL yet has consumed them, leaving
    // the position at 27.
    EXPECT_EQ(reader.read_bitmap(short_stream, none), E_FAIL);
    EXPECT_EQ(short_stream.seek_get(0, 1), 27);
}

TEST_F(Record, BitmapsNeedAPictureToWriteAndARecordToRead)
{
    image::bitmap written(writer);
    stream_t stream;
    EXPECT_FALSE(written.write(stream)); // nothing to write yet
    EXPECT_EQ(written.last_error(), E_INVALIDARG);

    // The stream got nothing from the failed write, so this read fails like the empty stream in
    // the hostile cases.
    image::bitmap read(reader);
    EXPECT_FALSE(read.read(stream));
    EXPECT_EQ(read.last_error(), E_INVALIDARG);
}

} // namespace
