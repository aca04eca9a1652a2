/*
 * Runs the factory's picture operations on files generated at run time in a temporary folder:
 * loading by content, scaling with aspect fitting, format and size queries, and pixel conversion.
 * Each test uses the fixture's own apartment-threaded factory. Several checks pin the HRESULT
 * returned for refused input and that a failing call leaves the target holder as it was.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "image/image_fixture.h"
#include "trovix/error.h"

namespace {

namespace image = trovix::windows::image;
using image_test::FactoryTest;
using picture_files::to_path;

using Operations = FactoryTest;

TEST_F(Operations, LoadDecodesEachFormatByContent)
{
    const std::string files[] = {picture("a.png", 40, 30), picture("b.jpg", 40, 30),
                                 picture("c.bmp", 40, 30)};
    // A JPEG whose name says PNG still decodes.
    const std::string misnamed = folder.file("jpeg.png");
    // The JPEG copied under a .png name must still load, so the decoder is chosen from the file's
    // bytes, not its extension.
    std::filesystem::copy_file(files[1], misnamed);
    for (const std::string& file : {files[0], files[1], files[2], misnamed}) {
        image::bitmap_ptr target;
        ASSERT_EQ(fac.load_bitmap(to_path(file), 0, target), S_OK) << file;
        // The size starts at x=1, y=1 so the checks show get_size writes the offsets as 0.
        image::rect_t size{1, 1, 0, 0};
        ASSERT_EQ(fac.get_size(target.get(), size), S_OK);
        EXPECT_EQ(size.x, 0u);
        EXPECT_EQ(size.y, 0u);
        EXPECT_EQ(size.width, 40u);
        EXPECT_EQ(size.height, 30u);
        image::pixel_format_info_t info{};
        ASSERT_EQ(fac.get_format_info(target.get(), info), S_OK);
        EXPECT_NE(info.bits_per_pixel, 0u);
    }
}

TEST_F(Operations, LoadClampsTheFrameIndex)
{
    image::bitmap_ptr target;
    // The PNG has one frame, so index 5 is past the last one; the load still succeeds and gives
    // the 7-pixel width.
    ASSERT_EQ(fac.load_bitmap(to_path(picture("one.png", 7, 5)), 5, target), S_OK);
    image::rect_t size{};
    ASSERT_EQ(fac.get_size(target.get(), size), S_OK);
    EXPECT_EQ(size.width, 7u);
}

TEST_F(Operations, LoadFailuresLeaveTheTarget)
{
    image::bitmap_ptr target;
    ASSERT_EQ(fac.load_bitmap(to_path(picture("keep.png", 3, 2)), 0, target), S_OK);
    // After each refused load the holder must still point at this same bitmap.
    IWICBitmap* const kept = target.get();

    EXPECT_EQ(fac.load_bitmap(trovix::path_t(), 0, target), E_INVALIDARG);

    const auto png = lumivant_test::file_bytes(picture("full.png", 64, 64));
    const auto jpeg = lumivant_test::file_bytes(picture("full.jpg", 64, 64));
    struct hostile {
        const char* name;
        std::vector<unsigned char> bytes;
        HRESULT expected; // S_OK: any failure will do
    };
    // Garbage bytes match no decoder, giving WINCODEC_ERR_COMPONENTNOTFOUND; headers claiming
    // 100000-pixel sides fail with WINCODEC_ERR_IMAGESIZEOUTOFRANGE; empty and truncated files may
    // fail with any HRESULT.
    const hostile cases[] = {
        {"garbage.png", std::vector<unsigned char>(300, 0x5A), WINCODEC_ERR_COMPONENTNOTFOUND},
        {"empty.jpg", {}, S_OK},
        {"truncated.png", {png.begin(), png.begin() + static_cast<long>(png.size() / 2)}, S_OK},
        {"truncated.jpg", {jpeg.begin(), jpeg.begin() + 200}, S_OK},
        {"huge.png", wic_test::png_header_only(100000, 100000), WINCODEC_ERR_IMAGESIZEOUTOFRANGE},
        {"wide.png", wic_test::png_header_only(100000, 50000), WINCODEC_ERR_IMAGESIZEOUTOFRANGE},
    };
    for (const hostile& c : cases) {
        const std::string file = folder.file(c.name);
        ASSERT_TRUE(lumivant_test::put_bytes(file, c.bytes));
        const HRESULT result = fac.load_bitmap(to_path(file), 0, target);
        EXPECT_TRUE(FAILED(result)) << c.name;
        if (c.expected != S_OK) {
            EXPECT_EQ(result, c.expected) << c.name;
        }
        EXPECT_EQ(target.get(), kept) << c.name;
    }
}

TEST_F(Operations, LoadRaisesWhenTheFileCannotBeOpened)
{
    image::bitmap_ptr target;
    try {
        // A missing file is not reported by return value but raised as error_hresult carrying
        // 0x80070002, the Win32 file-not-found code as an HRESULT, and target is never set.
        fac.load_bitmap(to_path(folder.file("missing.png")), 0, target);
        ADD_FAILURE() << "no exception";
    } catch (const trovix::windows::error_hresult& failure) {
        EXPECT_NE(std::string(failure.what()).find("0x80070002"), std::string::npos)
            << failure.what();
    }
    EXPECT_EQ(target.get(), nullptr);
}

TEST_F(Operations, ScaleFitsAndReportsTheFittedBox)
{
    image::bitmap_ptr source;
    ASSERT_EQ(fac.load_bitmap(to_path(picture("p.png", 400, 300)), 0, source), S_OK);
    image::rect_t box{0, 0, 140, 140};
    image::bitmap_ptr target;
    // With keep set, 400x300 into 140x140 fits to 140x105 and the box is updated, centred at y =
    // (140-105)/2 = 17.
    ASSERT_EQ(fac.scale_bitmap(source.get(), box, target, true, true), S_OK);
    EXPECT_EQ(box.y, 17u);
    image::rect_t size{};
    ASSERT_EQ(fac.get_size(target.get(), size), S_OK);
    EXPECT_EQ(size.width, 140u);
    EXPECT_EQ(size.height, 105u);

    // Without keep the box is used as it is.
    image::rect_t free_box{3, 4, 50, 60};
    // The free box keeps its offsets and the target takes its 50x60 size, stretching the 400x300
    // picture.
    ASSERT_EQ(fac.scale_bitmap(source.get(), free_box, target, false, true), S_OK);
    EXPECT_EQ(free_box.x, 3u);
    ASSERT_EQ(fac.get_size(target.get(), size), S_OK);
    EXPECT_EQ(size.width, 50u);
    EXPECT_EQ(size.height, 60u);
}

TEST_F(Operations, ScaleToAZeroSideFailsAndKeepsTheTarget)
{
    image::bitmap_ptr wide;
    ASSERT_EQ(fac.load_bitmap(to_path(picture("wide.png", 2000, 10)), 0, wide), S_OK);
    image::bitmap_ptr normal;
    ASSERT_EQ(fac.load_bitmap(to_path(picture("normal.png", 400, 300)), 0, normal), S_OK);

    image::bitmap_ptr target;
    image::rect_t box{0, 0, 140, 140};
    // 2000x10 fits to 140x0; scaling then fails, but the box still reports the fitted 140x0 and
    // target stays empty.
    EXPECT_TRUE(FAILED(fac.scale_bitmap(wide.get(), box, target, true, false)));
    EXPECT_EQ(box.width, 140u);
    EXPECT_EQ(box.height, 0u);
    EXPECT_EQ(target.get(), nullptr);

    for (image::rect_t start :
         {image::rect_t{0, 0, 0, 140}, image::rect_t{0, 0, 140, 0}, image::rect_t{0, 0, 0, 0}}) {
        // A box with a zero side fits to 0x0 on both sides, and the scale fails.
        EXPECT_TRUE(FAILED(fac.scale_bitmap(normal.get(), start, target, true, false)));
        EXPECT_EQ(start.width, 0u);
        EXPECT_EQ(start.height, 0u);
    }
}

TEST_F(Operations, NullSourcesAndEmptyHoldersAreRefused)
{
    image::bitmap_ptr target;
    image::rect_t box{0, 0, 10, 10};
    GUID format{};
    image::pixel_format_info_t info{};
    // Null bitmap pointers give E_POINTER on every query and conversion; a zero width or height
    // for create_bitmap gives E_INVALIDARG.
    EXPECT_EQ(fac.get_pixel_format(nullptr, format), E_POINTER);
    EXPECT_EQ(fac.get_size(nullptr, box), E_POINTER);
    EXPECT_EQ(fac.get_format_info(nullptr, info), E_POINTER);
    EXPECT_EQ(fac.create_bitmap_from_source(nullptr, target), E_POINTER);
    EXPECT_EQ(fac.scale_bitmap(nullptr, box, target, true, false), E_POINTER);
    EXPECT_EQ(fac.convert_bitmap(nullptr, GUID_WICPixelFormat32bppBGR, target), E_POINTER);
    EXPECT_EQ(fac.create_bitmap({0, 0, 0, 5}, GUID_WICPixelFormat32bppBGR, target), E_INVALIDARG);
    EXPECT_EQ(fac.create_bitmap({0, 0, 5, 0}, GUID_WICPixelFormat32bppBGR, target), E_INVALIDARG);

    image::lock_ptr lock;
    // Locking an empty holder and unlocking an empty lock both give E_INVALIDARG.
    EXPECT_EQ(fac.lock_bitmap(target, lock), E_INVALIDARG);
    EXPECT_EQ(fac.unlock_bitmap(lock), E_INVALIDARG);
    ASSERT_EQ(fac.create_bitmap({0, 0, 4, 4}, GUID_WICPixelFormat32bppBGR, target), S_OK);
    ASSERT_EQ(fac.lock_bitmap(target, lock), S_OK);
    IWICBitmapLock* const held = lock.get();
    // A lock that is already held is refused and left as it was; unlock_bitmap then releases it
    // and empties the holder.
    EXPECT_EQ(fac.lock_bitmap(target, lock), E_INVALIDARG);
    EXPECT_EQ(lock.get(), held);
    EXPECT_EQ(fac.unlock_bitmap(lock), S_OK);
    EXPECT_EQ(lock.get(), nullptr);
}

TEST_F(Operations, BitsPerPixelOfTheFormatsInUse)
{
    const std::pair<GUID, std::uint32_t> cases[] = {
        {GUID_WICPixelFormat16bppBGR565, 16}, {GUID_WICPixelFormat24bppBGR, 24},
        {GUID_WICPixelFormat32bppBGR, 32},    {GUID_WICPixelFormat32bppBGRA, 32},
        {GUID_WICPixelFormat8bppGray, 8},
    };
    for (const auto& [format, bits] : cases) {
        image::pixel_format_info_t info{GUID_NULL, 0};
        ASSERT_EQ(fac.get_bits_per_pixel(format, info), S_OK);
        EXPECT_EQ(info.bits_per_pixel, bits);
        EXPECT_EQ(info.format, GUID_NULL); // only the bits are filled in
    }
    image::pixel_format_info_t info{};
    const GUID unknown{0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    // A GUID no codec knows makes the lookup fail.
    EXPECT_TRUE(FAILED(fac.get_bits_per_pixel(unknown, info)));
}

TEST_F(Operations, ConvertRoundsTo565AndFillsTheUnusedByte)
{
    // One pixel per row: pure red, green, blue, white and mid grey, stored as B, G, R.
    const std::vector<unsigned char> bgr = {0, 0, 255, 0,   0,   255, 0,   0,   255, 0,
                                            0, 0, 255, 255, 255, 0,   128, 128, 128, 0};
    image::bitmap_ptr source;
    // Each row is one 3-byte pixel padded to 4, so make_bitmap copies 4 bytes into each row of the
    // 24-bit bitmap.
    ASSERT_EQ(image_test::make_bitmap(fac, 1, 5, GUID_WICPixelFormat24bppBGR, bgr, source), S_OK);
    image::bitmap_ptr converted;
    ASSERT_EQ(fac.convert_bitmap(source.get(), GUID_WICPixelFormat16bppBGR565, converted), S_OK);
    GUID format{};
    ASSERT_EQ(fac.get_pixel_format(converted.get(), format), S_OK);
    EXPECT_EQ(format, GUID_WICPixelFormat16bppBGR565);
    const auto bytes = image_test::buffer_of(fac, converted);
    ASSERT_EQ(bytes.size(), 20u); // 4-byte rows
    // The fields hold 5, 6 and 5 bits: red 255 becomes 31 << 11 = 0xF800, and grey 128 becomes 16
    // << 11 | 32 << 5 | 16 = 0x8410.
    const std::uint16_t expected[] = {0xF800, 0x07E0, 0x001F, 0xFFFF, 0x8410};
    for (std::size_t row = 0; row < 5; ++row) {
        // Each pixel is read little-endian from the first two bytes of its 4-byte row.
        const auto value = static_cast<std::uint16_t>(bytes[row * 4] | bytes[row * 4 + 1] << 8);
        EXPECT_EQ(value, expected[row]) << "row " << row;
    }

    // Three gray pixels in one row padded to 4 bytes; after conversion each value fills B, G and R
    // and the fourth byte is 0xFF.
    const std::vector<unsigned char> grey = {0, 77, 255, 0};
    image::bitmap_ptr gray_source;
    ASSERT_EQ(image_test::make_bitmap(fac, 3, 1, GUID_WICPixelFormat8bppGray, grey, gray_source),
              S_OK);
    ASSERT_EQ(fac.convert_bitmap(gray_source.get(), GUID_WICPixelFormat32bppBGR, converted), S_OK);
    const auto bgrx = image_test::buffer_of(fac, converted);
    ASSERT_EQ(bgrx.size(), 12u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(bgrx[i * 4], grey[i]);
        EXPECT_EQ(bgrx[i * 4 + 1], grey[i]);
        EXPECT_EQ(bgrx[i * 4 + 2], grey[i]);
        EXPECT_EQ(bgrx[i * 4 + 3], 0xFF);
    }
}

TEST_F(Operations, ConvertToTheSameFormatCopiesAndUnknownFormatsFail)
{
    image::bitmap_ptr source;
    ASSERT_EQ(image_test::make_bitmap(fac, 2, 1, GUID_WICPixelFormat32bppBGR,
                                      {1, 2, 3, 4, 5, 6, 7, 8}, source),
              S_OK);
    image::bitmap_ptr copy;
    // Converting to the format the source already has still gives a new bitmap with identical
    // bytes.
    ASSERT_EQ(fac.convert_bitmap(source.get(), GUID_WICPixelFormat32bppBGR, copy), S_OK);
    EXPECT_NE(copy.get(), source.get());
    EXPECT_EQ(image_test::buffer_of(fac, copy), image_test::buffer_of(fac, source));

    const GUID unknown{0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    image::bitmap_ptr target;
    // An unknown target format gives E_FAIL and target stays empty.
    EXPECT_EQ(fac.convert_bitmap(source.get(), unknown, target), E_FAIL);
    EXPECT_EQ(target.get(), nullptr);
}

} // namespace
