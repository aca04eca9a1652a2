// How pictures reach the row's thumbnail and the preview: transparent ones over the sky-blue
// ground, opaque ones byte for byte as they always were, very thin ones still one pixel
// wide.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/Lumivant_FrameUnit.h"
#include "app/item_view.h"
#include "common/file_content.h"
#include "common/scratch_folder.h"
#include "vcl/gui_environment.h"
#include "wic/fixtures.h"

namespace {

using wic_test::rgba;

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

} // namespace
