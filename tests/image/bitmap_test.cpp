/*
 * Tests the image::bitmap wrapper against a factory supplied by the FactoryTest fixture, together
 * with the fixture's picture() and folder helpers for making input files. The cases walk an empty
 * bitmap and a load, scale, convert and lock pipeline. They also check that an outstanding lock
 * blocks every change, how release and bind move fac.count(), and how failed loads and
 * out-of-memory decoding are reported through exceptions or last_error().
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

#include "common/memory_limited_child.h"
#include "image/image_fixture.h"
#include "trovix/error.h"

namespace {

namespace image = trovix::windows::image;
using image_test::FactoryTest;
using picture_files::to_path;

using Bitmap = FactoryTest;

TEST_F(Bitmap, FreshBitmapHasNothingToScaleOrConvert)
{
    image::bitmap bmp(fac);
    EXPECT_EQ(bmp.last_error(), S_OK);
    EXPECT_FALSE(bmp.has_picture());
    EXPECT_FALSE(bmp.scale({0, 0, 140, 140}, true, false));
    EXPECT_FALSE(bmp.convert(GUID_WICPixelFormat16bppBGR565));
    // Having no picture makes scale and convert return false without recording an error, so
    // last_error() stays S_OK.
    EXPECT_EQ(bmp.last_error(), S_OK);
    EXPECT_EQ(bmp.get_pixel_format(), GUID_WICPixelFormatDontCare);
    const image::rect_t size = bmp.size();
    EXPECT_EQ(size.width, 0u);
    // Unlocking when nothing is locked counts as success.
    EXPECT_EQ(bmp.unlock(), S_OK);

    // A lock over no picture points at nothing; the format query's failure is kept.
    image::bitmap_lock lock(bmp);
    EXPECT_FALSE(lock.locked());
    // Locking an empty bitmap fails, and the E_POINTER from the format query stays in
    // last_error().
    EXPECT_EQ(bmp.last_error(), E_POINTER);
}

TEST_F(Bitmap, PipelineLoadScaleConvertLock)
{
    image::bitmap bmp(fac);
    ASSERT_TRUE(bmp.load(to_path(picture("p.jpg", 400, 300))));
    ASSERT_TRUE(bmp.scale({0, 0, 140, 140}, true, false));
    ASSERT_TRUE(bmp.convert(GUID_WICPixelFormat16bppBGR565));
    EXPECT_EQ(bmp.get_pixel_format(), GUID_WICPixelFormat16bppBGR565);
    const image::rect_t size = bmp.size();
    EXPECT_EQ(size.width, 140u);
    // Fitting the 400x300 picture into 140x140 keeps its 4:3 shape: the width is 140 and the
    // height is 300*140/400 = 105.
    EXPECT_EQ(size.height, 105u);

    image::bitmap_lock lock(bmp);
    ASSERT_TRUE(lock.locked());
    EXPECT_EQ(lock.width(), 140u);
    EXPECT_EQ(lock.height(), 105u);
    EXPECT_EQ(lock.stride(), 280u);
    // At 16 bits per pixel each row takes 140*2 = 280 bytes, and 280*105 rows = 29400 bytes.
    EXPECT_EQ(lock.buffer_size(), 29400u);
    EXPECT_EQ(lock.bits_per_pixel(), 16u);
    EXPECT_EQ(lock.pixel_format(), GUID_WICPixelFormat16bppBGR565);
    EXPECT_NE(lock.data(), nullptr);
}

TEST_F(Bitmap, ConvertToTheCurrentFormatKeepsThePicture)
{
    image::bitmap bmp(fac);
    ASSERT_TRUE(bmp.load(to_path(picture("p.png", 10, 10))));
    const GUID current = bmp.get_pixel_format();
    image::lock_data_t before{};
    ASSERT_EQ(bmp.lock(before), S_OK);
    ASSERT_EQ(bmp.unlock(), S_OK);
    // Converting to the format the bitmap already has succeeds and keeps the same pixel buffer, as
    // the matching data pointers before and after show.
    EXPECT_TRUE(bmp.convert(current));
    EXPECT_EQ(bmp.last_error(), S_OK);
    image::lock_data_t after{};
    ASSERT_EQ(bmp.lock(after), S_OK);
    EXPECT_EQ(after.data, before.data); // the same picture object
    ASSERT_EQ(bmp.unlock(), S_OK);
}

TEST_F(Bitmap, LockedBitmapRefusesEveryChange)
{
    image::bitmap bmp(fac);
    const std::string file = picture("p.png", 20, 10);
    ASSERT_TRUE(bmp.load(to_path(file)));
    image::lock_data_t data{};
    ASSERT_EQ(bmp.lock(data), S_OK);
    BYTE* const pixels = data.data;

    image::lock_data_t second{};
    // Only one lock can be held at a time; a second request is refused with E_ACCESSDENIED.
    EXPECT_EQ(bmp.lock(second), E_ACCESSDENIED);
    EXPECT_EQ(bmp.last_error(), E_ACCESSDENIED);

    trovix::memory_stream<unsigned char> stream;
    const std::pair<const char*, std::function<bool()>> operations[] = {
        {"load", [&] { return bmp.load(to_path(file)); }},
        {"scale",
         [&] {
             return bmp.scale({0, 0, 5, 5}, true, false);
         }},
        {"convert", [&] { return bmp.convert(GUID_WICPixelFormat16bppBGR565); }},
        {"write", [&] { return bmp.write(stream); }},
        {"read", [&] { return bmp.read(stream); }},
    };
    // Every changing operation must fail while the lock is held and record E_ACCESSDENIED; the
    // stream stays empty and the locked pixel pointer is unchanged.
    for (const auto& [name, operation] : operations) {
        EXPECT_FALSE(operation()) << name;
        EXPECT_EQ(bmp.last_error(), E_ACCESSDENIED) << name;
    }
    EXPECT_EQ(stream.size(), 0u);
    EXPECT_EQ(data.data, pixels);

    // Releasing a locked bitmap throws and leaves fac.count() as it was; after unlock, release
    // lowers the count by one.
    const std::uint32_t bound = fac.count();
    try {
        bmp.release();
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& failure) {
        EXPECT_STREQ(failure.what(), "bitmap is locked");
    }
    EXPECT_EQ(fac.count(), bound);

    EXPECT_EQ(bmp.unlock(), S_OK);
    bmp.release();
    EXPECT_EQ(fac.count(), bound - 1);
    // After release, get_factory throws, but unlock still succeeds because no lock is outstanding.
    EXPECT_THROW(bmp.get_factory(), trovix::error);
    EXPECT_EQ(bmp.unlock(), S_OK); // nothing locked: no factory needed
}

TEST_F(Bitmap, ScopedLockEndsBeforeTheBitmap)
{
    {
        image::bitmap bmp(fac);
        ASSERT_TRUE(bmp.load(to_path(picture("p.bmp", 6, 4))));
        image::bitmap_lock lock(bmp);
        ASSERT_TRUE(lock.locked());
        EXPECT_TRUE(bmp.is_locked());
        lock.unlock();
        EXPECT_FALSE(lock.locked());
        EXPECT_FALSE(bmp.is_locked());
    }
    // Once the bitmap leaves scope, fac.count() is back to zero.
    EXPECT_EQ(fac.count(), 0u);
}

TEST_F(Bitmap, UnboundBitmapRaisesForItsFactory)
{
    image::bitmap bmp(fac);
    bmp.release();
    try {
        (void)bmp.get_factory();
        ADD_FAILURE() << "no exception";
    } catch (const trovix::error& failure) {
        const std::string message = failure.what();
        // The error text names the failed check and its line.
        EXPECT_NE(message.find("assert: [fac_ != nullptr]"), std::string::npos) << message;
        EXPECT_NE(message.find("line: 666"), std::string::npos);
    }
    // Loading without a factory throws instead of returning false; bind restores the count to 1.
    EXPECT_THROW(bmp.load(to_path(folder.file("x.png"))), trovix::error);
    bmp.bind(fac);
    EXPECT_EQ(fac.count(), 1u);
}

TEST_F(Bitmap, LoadOfAMissingFileRaisesAndKeepsThePicture)
{
    image::bitmap bmp(fac);
    ASSERT_TRUE(bmp.load(to_path(picture("p.png", 3, 3))));
    // The failed load throws error_hresult and leaves the earlier 3x3 picture in place.
    EXPECT_THROW(bmp.load(to_path(folder.file("gone.png"))), trovix::windows::error_hresult);
    EXPECT_TRUE(bmp.has_picture());
    EXPECT_EQ(bmp.size().width, 3u);
}

TEST_F(Bitmap, APictureTooLargeForTheMemoryLeftIsAFailedLoad)
{
    // The test depends on an address-space limit, which cannot apply under sanitizers.
    if (!lumivant_test::address_limit_usable())
        GTEST_SKIP() << "the sanitizers' shadow memory leaves no address-space limit";
    // 16384 x 16384 pixels of 24 bits, within the decoders' limits: 768 MiB of rows, held
    // by a sparse file.
    const wic_test::picture small = wic_test::gradient(1, 1);
    std::vector<BYTE> header = wic_test::encode_bmp(small);
    // Keeps only the 14-byte file header plus the 40-byte info header; put32 writes little-endian
    // values.
    header.resize(54);
    const auto put32 = [&](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            header[at + i] = static_cast<BYTE>(value >> (8 * i));
    };
    constexpr std::uint32_t side = 16384;
    // 16384 * 3 * 16384 = 805306368 bytes, which is 768 MiB; each 49152-byte row is already a
    // multiple of 4, so it needs no padding.
    constexpr std::uint32_t data_size = side * 3 * side;
    put32(2, 54 + data_size);
    put32(18, side);
    put32(22, side);
    // These are the standard BMP fields for file size (offset 2), width (18), height (22) and
    // image size (34).
    put32(34, data_size);
    const std::string file = folder.file("huge.bmp");
    ASSERT_TRUE(lumivant_test::put_bytes(file, header));
    // Extends the file to its full length without writing any pixel bytes.
    std::filesystem::resize_file(file, 54 + std::uint64_t{data_size});

    // Decoding is lazy: the whole picture fails with E_OUTOFMEMORY where it is needed, while
    // a thumbnail, decoded row by row, still works. Nothing escapes.
    EXPECT_EQ(lumivant_test::run_with_memory_limit(
                  128 << 20,
                  [&] {
                      image::bitmap bmp(fac);
                      // The load only has to read the header, so it must succeed even under the
                      // 128 MiB limit.
                      if (!bmp.load(to_path(file)))
                          return false;
                      {
                          image::bitmap_lock lock(bmp);
                          if (lock.locked() || bmp.last_error() != E_OUTOFMEMORY)
                              return false;
                      }
                      // Converting needs the whole picture and fails with E_OUTOFMEMORY, while
                      // scaling to a 140-pixel-wide thumbnail still succeeds.
                      return !bmp.convert(GUID_WICPixelFormat16bppBGR565) &&
                             bmp.last_error() == E_OUTOFMEMORY &&
                             bmp.scale({0, 0, 140, 140}, true, false) && bmp.size().width == 140;
                  }),
              lumivant_test::child_outcome::returned_true);
}

} // namespace
