/*
 * Checks the layer's pure helpers against fixed numbers: fitting a box to a picture's aspect,
 * turning a rect into a WICRect, choosing a palette type from bits per pixel, sizing a padded
 * pixel buffer, and swapping the raw record header to its stored form and back.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "trovix/image.h"

namespace image = trovix::windows::image;

namespace {

struct fit_case {
    std::uint32_t source_width, source_height;
    image::rect_t box;
    bool centre;
    image::rect_t expected;
};

TEST(FitToAspect, FitsTheBoxByIntegerCrossProducts)
{
    // Worked case: 400x300 into 140x140 keeps width 140 and gets height 140*300/400 = 105;
    // centred, y becomes (140-105)/2 = 17. Heights truncate, so 1000x999 gives 139 and 2000x10
    // gives 0. The centred 640x640 case shows the offsets are computed, not kept from the box.
    const fit_case cases[] = {
        {400, 300, {0, 0, 140, 140}, false, {0, 0, 140, 105}},
        {400, 300, {0, 0, 140, 140}, true, {0, 17, 140, 105}},
        {300, 400, {0, 0, 140, 140}, true, {17, 0, 105, 140}},
        {1000, 999, {0, 0, 140, 140}, false, {0, 0, 140, 139}},
        {640, 640, {5, 6, 140, 140}, true, {0, 0, 140, 140}},
        {50, 40, {0, 0, 140, 140}, false, {0, 0, 140, 112}}, // small pictures are enlarged
        {2000, 10, {0, 0, 140, 140}, false, {0, 0, 140, 0}}, // the side that fits to 0 stays 0
        {400, 300, {0, 0, 0, 140}, false, {0, 0, 0, 0}},
        {400, 300, {0, 0, 140, 0}, false, {0, 0, 0, 0}},
        {400, 300, {0, 0, 0, 0}, false, {0, 0, 0, 0}},
        // Sides whose cross products overflow 32 bits still fit exactly.
        {60000, 30000, {0, 0, 50000, 50000}, false, {0, 0, 50000, 25000}},
        {65535, 1, {0, 0, 65535, 65535}, false, {0, 0, 65535, 1}},
    };
    for (const fit_case& c : cases) {
        image::rect_t box = c.box;
        image::fit_to_aspect(box, c.source_width, c.source_height, c.centre);
        SCOPED_TRACE(::testing::Message() << c.source_width << "x" << c.source_height << " into "
                                          << c.box.width << "x" << c.box.height);
        EXPECT_EQ(box.x, c.expected.x);
        EXPECT_EQ(box.y, c.expected.y);
        EXPECT_EQ(box.width, c.expected.width);
        EXPECT_EQ(box.height, c.expected.height);
    }
}

TEST(ToWicRect, ClampsValuesAboveIntMax)
{
    // WICRect holds INT fields, so 2147483648 and 0xFFFFFFFF clamp to 2147483647.
    const WICRect r = image::to_wic_rect({0, 0, 2147483648u, 5});
    EXPECT_EQ(r.X, 0);
    EXPECT_EQ(r.Y, 0);
    EXPECT_EQ(r.Width, 2147483647);
    EXPECT_EQ(r.Height, 5);
    const WICRect all = image::to_wic_rect({0xFFFFFFFFu, 2147483647u, 1, 0});
    EXPECT_EQ(all.X, 2147483647);
    EXPECT_EQ(all.Y, 2147483647);
}

TEST(PaletteTypeForBpp, FollowsTheBitsPerPixel)
{
    // 1, 2, 4 and 8 bits get fixed palettes; every other depth, 0 included, gets the custom type.
    const std::pair<std::uint32_t, WICBitmapPaletteType> cases[] = {
        {1, WICBitmapPaletteTypeFixedBW},     {2, WICBitmapPaletteTypeFixedGray4},
        {4, WICBitmapPaletteTypeFixedGray16}, {8, WICBitmapPaletteTypeFixedHalftone256},
        {16, WICBitmapPaletteTypeCustom},     {24, WICBitmapPaletteTypeCustom},
        {32, WICBitmapPaletteTypeCustom},     {0, WICBitmapPaletteTypeCustom},
    };
    for (const auto& [bits, expected] : cases)
        EXPECT_EQ(image::palette_type_for_bpp({GUID_NULL, bits}), expected) << bits;
}

TEST(BufferSize, PadsRowsToFourBytesAndRefusesOverflow)
{
    // Rows pad to a multiple of four bytes: 140 pixels at 16 bits are 280, times 105 rows is
    // 29400; 105 pixels are 210, padded to 212; 3 pixels at 24 bits are 9, padded to 12, times 2
    // rows is 24. 65536 x 65536 at 32 bits needs 2^34 bytes, so the call returns false.
    std::uint32_t size = 0;
    ASSERT_TRUE(image::buffer_size_for(140, 105, 16, size));
    EXPECT_EQ(size, 29400u);
    ASSERT_TRUE(image::buffer_size_for(105, 140, 16, size));
    EXPECT_EQ(size, 212u * 140u);
    ASSERT_TRUE(image::buffer_size_for(3, 2, 24, size));
    EXPECT_EQ(size, 24u);
    ASSERT_TRUE(image::buffer_size_for(1, 1, 16, size));
    EXPECT_EQ(size, 4u);
    EXPECT_FALSE(image::buffer_size_for(0xFFFFFFFFu, 0xFFFFFFFFu, 16, size));
    EXPECT_FALSE(image::buffer_size_for(0xFFFFFFFFu, 1, 32, size));
    EXPECT_FALSE(image::buffer_size_for(65536, 65536, 32, size));
}

TEST(SwapRawHeader, GivesTheGoldenRecordHeader)
{
    // Swapping twice gives back the native bytes, so the swap is its own inverse; the golden bytes
    // match the header write_bitmap puts at the head of a record.
    image::raw_header_t header{29400, 140, 105, GUID_WICPixelFormat16bppBGR565};
    unsigned char bytes[image::raw_header_size];
    std::memcpy(bytes, &header, sizeof bytes);
    image::swap_raw_header(bytes);
    const unsigned char golden[] = {0x00, 0x00, 0x72, 0xD8, 0x00, 0x00, 0x00, 0x8C, 0x00, 0x00,
                                    0x00, 0x69, 0x6F, 0xDD, 0xC3, 0x24, 0x4E, 0x03, 0x4B, 0xFE,
                                    0xB1, 0x85, 0x3D, 0x77, 0x76, 0x8D, 0xC9, 0x0A};
    EXPECT_EQ(0, std::memcmp(bytes, golden, sizeof golden));
    image::swap_raw_header(bytes);
    EXPECT_EQ(0, std::memcmp(bytes, &header, sizeof bytes));
}

} // namespace
