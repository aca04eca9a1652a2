// How pictures reach the row's thumbnail and the preview: transparent ones over the sky-blue
// ground, opaque ones byte for byte as they always were, very thin ones still one pixel
// wide.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/Lumivant_FrameUnit.h"
#include "app/item_view.h"
#include "app/picture_fit.h"
#include "app/picture_ground.h"
#include "common/file_content.h"
#include "common/scratch_folder.h"
#include "vcl/gui_environment.h"
#include "wic/fixtures.h"

namespace {

using wic_test::rgba;

// The ground as the test knows it: the sky blue of the row's box and the preview.
constexpr rgba sky_blue{166, 202, 240, 255};

// a * colour + (1 - a) * ground, rounded, for straight alpha a.
constexpr BYTE Mix(BYTE colour, BYTE ground, BYTE alpha)
{
    const double a = alpha / 255.0;
    return static_cast<BYTE>(a * colour + (1 - a) * ground + 0.5);
}

constexpr rgba OverGround(rgba c)
{
    return {Mix(c.r, sky_blue.r, c.a), Mix(c.g, sky_blue.g, c.a), Mix(c.b, sky_blue.b, c.a), 255};
}

struct Folder {
    lumivant_test::scratch_folder dir;

    trovix::path_t Write(const std::string& name, const std::vector<BYTE>& bytes) const
    {
        const std::string file = dir.file(name);
        EXPECT_TRUE(lumivant_test::put_bytes(file, bytes)) << name;
        return trovix::path_t(std::u16string(file.begin(), file.end()));
    }
};

// The pixel rows of a bitmap, without the padding of its scan lines.
std::vector<BYTE> RowBytes(TBitmap& bitmap, int bytes_per_pixel)
{
    std::vector<BYTE> out;
    const std::size_t row = static_cast<std::size_t>(bitmap.Width.get()) * bytes_per_pixel;
    for (int y = 0; y < bitmap.Height; ++y) {
        const auto* line = static_cast<const BYTE*>(bitmap.ScanLine[y]);
        out.insert(out.end(), line, line + row);
    }
    return out;
}

struct Shown {
    TBitmap* bitmap = nullptr; // null: nothing shown
    int width = 0;
    int height = 0;
};

// The row's thumbnail as the list shows it. The row lives as long as the caller's.
Shown Thumbnail(TItemView& row, const trovix::path_t& picture)
{
    if (!row.LoadThumbnail(picture) || !row.ShowImage())
        return {};
    TBitmap* const bitmap = row.FImage->Picture->Bitmap;
    return {bitmap, bitmap->Width, bitmap->Height};
}

// The preview's picture; the window stays open until the next call or the test's end.
Shown Preview(const trovix::path_t& picture)
{
    ClosePreviewFrame();
    TLumivant_Frame* const frame = ShowPreviewFrame(100, 100, picture);
    if (frame == nullptr || frame->FShownPath.empty())
        return {};
    TBitmap* const bitmap = frame->imgImage->Picture->Bitmap;
    return {bitmap, bitmap->Width, bitmap->Height};
}

struct PreviewClosed : ::testing::Test {
    void TearDown() override { ClosePreviewFrame(); }
};

using OpaquePictures = PreviewClosed;

// Pictures without transparency, and those whose transparency is no transparency, come
// out as they did before the ground was laid: the same bytes in the thumbnail and the
// preview.
TEST_F(OpaquePictures, GiveTheSameBytesAsBefore)
{
    const wic_test::picture photo = wic_test::gradient(300, 200);
    wic_test::picture clear_alpha = photo;
    for (rgba& c : clear_alpha.pixels)
        c.a = 0;
    // The CRC-32 of the pixel rows (without padding) as the editor made them before any
    // picture was laid over the ground.
    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
        std::uint32_t thumbnail_crc;
        std::uint32_t preview_crc;
    };
    const Case cases[] = {
        {"photo.jpg", wic_test::encode_jpeg(photo), 0xD0DFA8C4, 0x70290A6D},
        {"photo.png", wic_test::encode_png(photo), 0xFFC58088, 0x9C9BF9BB},
        {"photo.bmp", wic_test::encode_bmp(photo), 0xFFC58088, 0x9C9BF9BB},
        {"grey.png", wic_test::encode_png(photo, 1), 0xDC45D999, 0xA4EE39E3},
        {"opaque-rgba.png", wic_test::encode_png(photo, 4), 0x1F2641AC, 0xA7C7CE2D},
        {"alpha-0-everywhere.bmp", wic_test::encode_bmp(clear_alpha, 32), 0x1F2641AC, 0xA7C7CE2D},
    };
    Folder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const trovix::path_t path = folder.Write(c.name, c.bytes);
        TItemView row(787);
        const Shown thumbnail = Thumbnail(row, path);
        ASSERT_NE(thumbnail.bitmap, nullptr);
        const std::vector<BYTE> small = RowBytes(*thumbnail.bitmap, 2);
        const Shown preview = Preview(path);
        ASSERT_NE(preview.bitmap, nullptr);
        const std::vector<BYTE> large = RowBytes(*preview.bitmap, 4);
        EXPECT_EQ(wic_test::crc32_of(small.data(), small.size()), c.thumbnail_crc);
        EXPECT_EQ(wic_test::crc32_of(large.data(), large.size()), c.preview_crc);
    }
}

TEST(LayRowsOverGround, MixesEachPixelWithTheGroundByItsAlpha)
{
    struct Case {
        BYTE b, g, r, a;
    };
    const Case cases[] = {
        {0, 0, 0, 0},       {255, 255, 255, 0},   {128, 128, 0, 128},
        {40, 40, 200, 255}, {0, 0, 0, 255},       {255, 0, 255, 1},
        {17, 99, 3, 254},   {255, 255, 255, 127}, {200, 100, 50, 64},
    };
    // Two rows with four bytes of padding each: the padding is no pixel.
    constexpr std::uint32_t width = std::size(cases), stride = width * 4 + 4;
    std::vector<BYTE> rows(stride * 2, 0xEE);
    for (std::uint32_t y = 0; y < 2; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            std::memcpy(&rows[y * stride + x * 4], &cases[x], 4);
    LayRowsOverGround(rows.data(), width, 2, stride, PictureGround);
    for (std::uint32_t y = 0; y < 2; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const Case& c = cases[x];
            const rgba want = OverGround({c.r, c.g, c.b, c.a});
            const BYTE* got = &rows[y * stride + x * 4];
            SCOPED_TRACE(::testing::Message() << "alpha " << int(c.a) << ", pixel " << x);
            EXPECT_EQ(got[0], want.b);
            EXPECT_EQ(got[1], want.g);
            EXPECT_EQ(got[2], want.r);
            EXPECT_EQ(got[3], 255);
        }
        for (std::uint32_t i = width * 4; i < stride; ++i)
            EXPECT_EQ(rows[y * stride + i], 0xEE);
    }
}

TEST(FittedSize, NoSideBelowOnePixel)
{
    struct Case {
        std::uint32_t box, source_width, source_height, width, height;
    };
    const Case cases[] = {
        {140, 400, 300, 140, 105}, {140, 50, 40, 140, 112},     {140, 300, 400, 105, 140},
        {140, 10000, 50, 140, 1},  {140, 50, 10000, 1, 140},    {140, 1, 1, 140, 140},
        {140, 2000, 10, 140, 1},   {140, 65535, 1, 140, 1},     {140, 1, 65535, 1, 140},
        {398, 10000, 50, 398, 1},  {398, 50, 10000, 1, 398},    {398, 1, 1, 398, 398},
        {398, 100, 50, 398, 199},  {398, 1000, 2000, 199, 398}, {0, 100, 50, 0, 0},
    };
    for (const Case& c : cases) {
        const trovix::windows::image::rect_t fitted =
            FittedSize(c.box, c.box, c.source_width, c.source_height);
        EXPECT_EQ(fitted.width, c.width) << c.source_width << "x" << c.source_height;
        EXPECT_EQ(fitted.height, c.height) << c.source_width << "x" << c.source_height;
        EXPECT_EQ(fitted.x, 0u);
        EXPECT_EQ(fitted.y, 0u);
    }
}

// Pixels of the finished thumbnail (5-6-5) and preview (32-bit BGR) as 8-bit colours.
rgba At565(TBitmap& bitmap, int x, int y)
{
    const unsigned v = static_cast<const std::uint16_t*>(bitmap.ScanLine[y])[x];
    const auto widen = [](unsigned value, unsigned top) { return BYTE(value * 255 / top); };
    return {widen(v >> 11, 31), widen((v >> 5) & 63, 63), widen(v & 31, 31), 255};
}

rgba At32(TBitmap& bitmap, int x, int y)
{
    const BYTE* p = static_cast<const BYTE*>(bitmap.ScanLine[y]) + std::size_t(x) * 4;
    return {p[2], p[1], p[0], 255};
}

// Each channel within `tolerance` of the wanted colour.
::testing::AssertionResult Near(rgba got, rgba want, int tolerance_red_blue, int tolerance_green)
{
    const auto off = [](BYTE a, BYTE b, int tolerance) { return std::abs(a - b) > tolerance; };
    if (off(got.r, want.r, tolerance_red_blue) || off(got.g, want.g, tolerance_green) ||
        off(got.b, want.b, tolerance_red_blue))
        return ::testing::AssertionFailure()
               << "got (" << int(got.r) << ", " << int(got.g) << ", " << int(got.b) << "), want ("
               << int(want.r) << ", " << int(want.g) << ", " << int(want.b) << ")";
    return ::testing::AssertionSuccess();
}

// The thumbnail's 5 and 6-bit channels are off by up to half a step (4.1 and 2.0 levels),
// the scaler by a level or two more.
::testing::AssertionResult NearIn565(rgba got, rgba want)
{
    return Near(got, want, 6, 4);
}
::testing::AssertionResult NearIn32(rgba got, rgba want)
{
    return Near(got, want, 2, 2);
}

using TransparentPictures = PreviewClosed;

// A 300 x 200 picture in three bands of 100 pixels: transparent on the left (with a
// colour stored under it), half transparent in the middle, opaque on the right. Each band
// is sampled in its middle, where the scaler sees nothing of the others.
TEST_F(TransparentPictures, ShowTheGroundWhereTheyAreClear)
{
    const rgba teal_half{0, 128, 128, 128};
    const rgba red{200, 40, 40, 255};
    const rgba black_clear{0, 0, 0, 0};
    const rgba white_clear{255, 255, 255, 0};
    const auto opaque = [](rgba c) { return rgba{c.r, c.g, c.b, 255}; };
    const auto grey = [](BYTE v, BYTE a) { return rgba{v, v, v, a}; };
    const auto bands = [](rgba left, rgba middle, rgba right) {
        return wic_test::make_picture(300, 200, [=](UINT x, UINT) {
            return x < 100 ? left : x < 200 ? middle : right;
        });
    };
    wic_test::bmp_layout alpha_mask;
    alpha_mask.bits = 32;
    alpha_mask.header = 108;
    alpha_mask.compression = 3;
    alpha_mask.masks[0] = 0x00FF0000;
    alpha_mask.masks[1] = 0x0000FF00;
    alpha_mask.masks[2] = 0x000000FF;
    alpha_mask.masks[3] = 0xFF000000;

    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
        rgba shown[3]; // left, middle, right as they must look
    };
    const wic_test::picture rgba_bands = bands(black_clear, teal_half, red);
    const wic_test::picture grey_bands = bands(grey(0, 0), grey(100, 128), grey(200, 255));
    const wic_test::picture palette_bands = bands(white_clear, teal_half, red);
    const wic_test::picture keyed_rgb = bands(black_clear, opaque(teal_half), red);
    const wic_test::picture keyed_grey = bands(grey(255, 0), grey(100, 255), grey(200, 255));
    wic_test::picture all_clear = rgba_bands;
    for (rgba& c : all_clear.pixels)
        c.a = 0;
    const rgba over[3] = {OverGround(black_clear), OverGround(teal_half), red};
    const Case cases[] = {
        {"rgba.png", wic_test::encode_png(rgba_bands, 4), {over[0], over[1], over[2]}},
        {"rgba16.png", wic_test::encode_png(rgba_bands, 4, false, 16), {over[0], over[1], over[2]}},
        {"rgba-interlaced.png",
         wic_test::encode_png(rgba_bands, 4, true),
         {over[0], over[1], over[2]}},
        {"grey-alpha.png",
         wic_test::encode_png(grey_bands, 2),
         {OverGround(grey(0, 0)), OverGround(grey(100, 128)), grey(200, 255)}},
        {"grey-alpha16.png",
         wic_test::encode_png(grey_bands, 2, false, 16),
         {OverGround(grey(0, 0)), OverGround(grey(100, 128)), grey(200, 255)}},
        {"palette.png", wic_test::encode_png_palette(palette_bands), {sky_blue, over[1], red}},
        {"keyed-rgb.png",
         wic_test::encode_png_keyed(keyed_rgb, 3, black_clear),
         {sky_blue, opaque(teal_half), red}},
        {"keyed-grey.png",
         wic_test::encode_png_keyed(keyed_grey, 1, white_clear),
         {sky_blue, grey(100, 255), grey(200, 255)}},
        {"alpha.bmp", wic_test::encode_bmp(rgba_bands, 32), {over[0], over[1], over[2]}},
        {"alpha-mask.bmp",
         wic_test::encode_bmp(rgba_bands, alpha_mask),
         {over[0], over[1], over[2]}},
        // A 32-bit file whose alpha is 0 everywhere is opaque: its stored colours show.
        {"alpha-0-everywhere.bmp",
         wic_test::encode_bmp(all_clear, 32),
         {opaque(black_clear), opaque(teal_half), red}},
    };
    Folder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const trovix::path_t path = folder.Write(c.name, c.bytes);
        TItemView row(787);
        const Shown thumbnail = Thumbnail(row, path);
        ASSERT_NE(thumbnail.bitmap, nullptr);
        ASSERT_EQ(thumbnail.width, 140);
        ASSERT_EQ(thumbnail.height, 93);
        const Shown preview = Preview(path);
        ASSERT_NE(preview.bitmap, nullptr);
        ASSERT_EQ(preview.width, 398);
        ASSERT_EQ(preview.height, 265);
        const char* const band[] = {"left", "middle", "right"};
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(band[i]);
            const int thumbnail_x = 140 * (2 * i + 1) / 6;
            const int preview_x = 398 * (2 * i + 1) / 6;
            EXPECT_TRUE(NearIn565(At565(*thumbnail.bitmap, thumbnail_x, 46), c.shown[i]));
            EXPECT_TRUE(NearIn32(At32(*preview.bitmap, preview_x, 132), c.shown[i]));
        }
    }
}

using ThinPictures = PreviewClosed;

// A picture far wider or taller than the box shows as a line of its colours, not as the
// empty box.
TEST_F(ThinPictures, ShowAsALineOfTheirColours)
{
    const rgba red{200, 40, 40, 255};
    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
        int thumbnail_width, thumbnail_height;
        int preview_width, preview_height;
        rgba shown;
    };
    const Case cases[] = {
        {"wide.png", wic_test::encode_png(wic_test::solid(10000, 50, red)), 140, 1, 398, 1, red},
        {"tall.jpg", wic_test::encode_jpeg(wic_test::solid(50, 10000, red)), 1, 140, 1, 398, red},
        {"dot.bmp", wic_test::encode_bmp(wic_test::solid(1, 1, red)), 140, 140, 398, 398, red},
        {"wide-clear.png", wic_test::encode_png(wic_test::solid(10000, 50, {0, 0, 0, 0}), 4), 140,
         1, 398, 1, sky_blue},
    };
    Folder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const trovix::path_t path = folder.Write(c.name, c.bytes);
        TItemView row(787);
        const Shown thumbnail = Thumbnail(row, path);
        ASSERT_NE(thumbnail.bitmap, nullptr);
        EXPECT_EQ(thumbnail.width, c.thumbnail_width);
        EXPECT_EQ(thumbnail.height, c.thumbnail_height);
        EXPECT_TRUE(NearIn565(At565(*thumbnail.bitmap, thumbnail.width / 2, thumbnail.height / 2),
                              c.shown));
        const Shown preview = Preview(path);
        ASSERT_NE(preview.bitmap, nullptr);
        EXPECT_EQ(preview.width, c.preview_width);
        EXPECT_EQ(preview.height, c.preview_height);
        EXPECT_TRUE(
            NearIn32(At32(*preview.bitmap, preview.width / 2, preview.height / 2), c.shown));
    }
}

} // namespace
