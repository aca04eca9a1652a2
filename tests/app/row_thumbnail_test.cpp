// Row thumbnails: decoded on the rows' workers, copied into the rows' 16-bit pictures.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/Lumivant_MainUnit.h"
#include "app/app_fixture.h"
#include "app/item_view.h"
#include "app/rows_fixture.h"
#include "app/thumbnail_copy.h"
#include "vcl/gui_environment.h"
#include "wic/wincodec.h"

namespace {

using namespace rows_test;

TEST(ThumbnailCopy, PixelsThatDoNotFitAreRefused)
{
    std::vector<BYTE> buffer(140 * 4 * 70);
    const ThumbnailPixels good{
        buffer.data(), 140, 70, 280, 280 * 70, 16, GUID_WICPixelFormat16bppBGR565};
    struct Case {
        const char* name;
        void (*change)(ThumbnailPixels&);
        bool fits;
    };
    const Case cases[] = {
        {"as the loader makes it", [](ThumbnailPixels&) {}, true},
        {"32 bits a pixel", [](ThumbnailPixels& p) { p.bits_per_pixel = 32; }, false},
        {"another format", [](ThumbnailPixels& p) { p.format = GUID_WICPixelFormat32bppBGR; },
         false},
        {"stride shorter than a row", [](ThumbnailPixels& p) { p.stride = 278; }, false},
        {"buffer one byte short", [](ThumbnailPixels& p) { p.buffer_size -= 1; }, false},
        {"last row without padding",
         [](ThumbnailPixels& p) {
             p.stride = 300;
             p.buffer_size = 300 * 69 + 280;
         },
         true},
        {"no pixels", [](ThumbnailPixels& p) { p.data = nullptr; }, false},
        {"no width", [](ThumbnailPixels& p) { p.width = 0; }, false},
        {"huge height", [](ThumbnailPixels& p) { p.height = 0xFFFFFFFFu; }, false},
    };
    for (const Case& c : cases) {
        ThumbnailPixels pixels = good;
        c.change(pixels);
        EXPECT_EQ(ThumbnailFits(pixels), c.fits) << c.name;
        TBitmap target;
        target.PixelFormat = pf16bit;
        target.SetSize(3, 3);
        EXPECT_EQ(CopyThumbnail(pixels, target), c.fits) << c.name;
        if (!c.fits) {
            EXPECT_EQ(target.Width, 3) << c.name;
        }
    }
}

TEST(ThumbnailCopy, OddWidthLandsInThePaddedScanLines)
{
    // 105 pixels are 210 bytes a row; the loader's stride and the bitmap's rows are both
    // padded to 212.
    const std::uint32_t width = 105, height = 3, stride = 212;
    std::vector<BYTE> buffer(stride * height, 0xEE);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint16_t pixel = static_cast<std::uint16_t>(y * 1000 + x);
            std::memcpy(&buffer[y * stride + x * 2], &pixel, 2);
        }
    TBitmap target;
    target.PixelFormat = pf16bit;
    ASSERT_TRUE(CopyThumbnail(
        {buffer.data(), width, height, stride, stride * height, 16, GUID_WICPixelFormat16bppBGR565},
        target));
    ASSERT_EQ(target.Width, 105);
    ASSERT_EQ(target.Height, 3);
    for (int y = 0; y < 3; ++y) {
        const auto* line = static_cast<const std::uint16_t*>(target.ScanLine[y]);
        for (int x = 0; x < 105; ++x)
            ASSERT_EQ(line[x], y * 1000 + x) << x << "," << y;
    }
    // A bitmap of another format is not written as if it were 16 bits.
    TBitmap wide;
    wide.PixelFormat = pf32bit;
    EXPECT_FALSE(CopyThumbnail(
        {buffer.data(), width, height, stride, stride * height, 16, GUID_WICPixelFormat16bppBGR565},
        wide));
}

// Rows that load pictures of a scratch folder.
struct RowThumbnail : ::testing::Test {
    app_test::PictureFolder folder;

    trovix::path_t Picture(const std::string& name, unsigned width, unsigned height)
    {
        folder.picture(name, width, height);
        return trovix::path_t((folder.path() / name).u16string());
    }
    static std::pair<int, int> Shown(const TItemView& row)
    {
        return {row.FImage->Picture->Bitmap->Width, row.FImage->Picture->Bitmap->Height};
    }
    static bool Load(TItemView& row, const trovix::path_t& picture)
    {
        const bool started = row.LoadThumbnail(picture);
        return row.ShowImage() && started;
    }
};

TEST_F(RowThumbnail, PicturesFitTheBox)
{
    struct Case {
        const char* name;
        unsigned width, height;
        std::pair<int, int> shown;
    };
    const Case cases[] = {
        {"wide.png", 1000, 500, {140, 70}}, {"small.png", 100, 50, {140, 70}},
        {"odd.jpg", 300, 400, {105, 140}},  {"square.bmp", 140, 140, {140, 140}},
        {"sliver.png", 2000, 10, {140, 1}},
    };
    for (const Case& c : cases) {
        TItemView row(787);
        const trovix::path_t picture = Picture(c.name, c.width, c.height);
        const bool shown = Load(row, picture);
        EXPECT_EQ(shown, c.shown.first != 0) << c.name;
        EXPECT_EQ(Shown(row), c.shown) << c.name;
    }
}

TEST_F(RowThumbnail, ThumbnailPixelsLookLikeThePicture)
{
    // A gradient: the corners of the thumbnail differ, nothing is left black.
    TItemView row(787);
    ASSERT_TRUE(Load(row, Picture("gradient.png", 105, 140)));
    TBitmap& bitmap = *row.FImage->Picture->Bitmap;
    ASSERT_EQ(Shown(row), (std::pair{105, 140}));
    const auto pixel = [&](int x, int y) {
        return static_cast<const std::uint16_t*>(bitmap.ScanLine[y])[x];
    };
    EXPECT_NE(pixel(0, 0), pixel(104, 139));
    EXPECT_NE(pixel(104, 0), 0);
}

TEST_F(RowThumbnail, RefillsWithoutReloadKeepThePicture)
{
    TItemView row(787);
    // The larger record first, so that the shorter one leaves its tail behind it.
    ASSERT_TRUE(Load(row, Picture("square.png", 300, 300)));
    ASSERT_TRUE(Load(row, Picture("wide.png", 1000, 500)));
    EXPECT_FALSE(row.ShowImage());
    EXPECT_FALSE(row.ShowImage());
    EXPECT_EQ(Shown(row), (std::pair{140, 70}));

    // Loads that are refused or fail change nothing here either.
    const std::filesystem::path broken = folder.path() / "broken.png";
    lumivant_test::put_file(broken, "not a picture");
    const char16_t* refused[] = {u"", u"/nowhere/missing.png"};
    for (const char16_t* path : refused)
        EXPECT_FALSE(row.LoadThumbnail(trovix::path_t(path)));
    EXPECT_FALSE(row.LoadThumbnail(folder.library_path()));
    EXPECT_TRUE(row.LoadThumbnail(trovix::path_t(broken.u16string())));
    EXPECT_FALSE(row.ShowImage());
    EXPECT_EQ(Shown(row), (std::pair{140, 70}));
}

TEST_F(RowThumbnail, ARowDeletedWhileItsWorkerRunsWaitsForIt)
{
    const trovix::path_t slow = Picture("slow.png", 3000, 2000);
    for (int i = 0; i < 3; ++i) {
        auto row = std::make_unique<TItemView>(787);
        ASSERT_TRUE(row->LoadThumbnail(slow));
        row.reset();
    }
    // A row reloaded before its earlier worker was joined keeps one writer at a time.
    TItemView row(787);
    ASSERT_TRUE(row.LoadThumbnail(slow));
    ASSERT_TRUE(row.LoadThumbnail(Picture("next.png", 100, 50)));
    EXPECT_TRUE(row.ShowImage());
    EXPECT_EQ(Shown(row), (std::pair{140, 70}));
}

// The main window with items whose pictures tell by their thumbnail's height which item
// they belong to: item n (from 1) is 200 x 20n, shown 140 x 14n.
struct PageThumbnails : app_test::MainWindowTest {
    app_test::PictureFolder folder;

    void SetUp() override
    {
        MainWindowTest::SetUp();
        for (int n = 1; n <= 10; ++n) {
            const std::string name = "pic" + std::to_string(n) + ".png";
            folder.picture(name, 200, static_cast<unsigned>(20 * n));
            AddItem(form->FSession, (folder.path() / name).string(),
                    "caption " + std::to_string(n));
        }
        form->FItemCount = 10;
        form->scrlbrItems->Max = 6;
    }
    // The item whose picture each row shows (by its height), 0 for none.
    std::vector<int> Pictures() const
    {
        std::vector<int> shown;
        for (const TItemView* view : form->FItemViews)
            shown.push_back(view->FImage->Picture->Bitmap->Height / 14);
        return shown;
    }
    std::vector<int> Items() const
    {
        std::vector<int> items;
        for (const TItemView* view : form->FItemViews) {
            const std::u16string label = view->FLabel->Caption.get().str();
            items.push_back(label.empty() ? 0
                                          : std::stoi(std::string(label.begin() + 1, label.end())));
        }
        return items;
    }
    void Remove(int n)
    {
        std::filesystem::remove(folder.path() / ("pic" + std::to_string(n) + ".png"));
    }
};

TEST_F(PageThumbnails, PicturesFollowTheirCaptions)
{
    form->ShowItems(0, 10, true);
    EXPECT_EQ(Pictures(), (std::vector{1, 2, 3, 4}));

    // Dragging the thumb: texts follow, pictures stay until it is released.
    form->scrlbrItems->Scroll(scTrack, 2);
    EXPECT_EQ(Items(), (std::vector{3, 4, 5, 6}));
    EXPECT_EQ(Pictures(), (std::vector{1, 2, 3, 4}));
    form->scrlbrItems->Scroll(scEndScroll, 2);
    EXPECT_EQ(Pictures(), (std::vector{3, 4, 5, 6}));

    // A reload whose picture is gone or no picture clears it rather than show another
    // item's picture.
    Remove(7);
    lumivant_test::put_file(folder.path() / "pic8.png", "broken");
    form->ShowItems(6, 10, true);
    EXPECT_EQ(Items(), (std::vector{7, 8, 9, 10}));
    EXPECT_EQ(Pictures(), (std::vector{0, 0, 9, 10}));

    // The last page of three items: the fourth row is emptied with its picture.
    form->FItemCount = 9;
    form->ShowItems(6, 9, true);
    EXPECT_EQ(Items(), (std::vector{7, 8, 9, 0}));
    EXPECT_EQ(Pictures(), (std::vector{0, 0, 9, 0}));
}

TEST_F(PageThumbnails, AnExceptionLeavesNoWorkerAndNoStrayPicture)
{
    form->ShowItems(0, 10, true);
    // The third row refuses its caption after the first three loads started.
    TItemView* third = form->FItemViews[2];
    third->FMemo->OnChange = [](TObject*) { throw std::runtime_error("memo refused"); };
    EXPECT_THROW(form->ShowItems(4, 10, true), Exception);
    for (const TItemView* view : form->FItemViews)
        EXPECT_EQ(view->FLoader.worker.wait(0), trovix::thread::ended);
    // Rows 1 and 2 hold items 5 and 6 but their new pictures were never shown: no picture
    // rather than items 1 and 2's; row 4 was not reached.
    EXPECT_EQ(Items(), (std::vector{5, 6, 3, 4}));
    EXPECT_EQ(Pictures(), (std::vector{0, 0, 0, 4}));

    // A refill without reload does not bring up the dropped records.
    third->FMemo->OnChange = vcl::method(third, &TItemView::MemoChange);
    form->ShowItems(4, 10, false);
    EXPECT_EQ(Items(), (std::vector{5, 6, 7, 8}));
    EXPECT_EQ(Pictures(), (std::vector{0, 0, 0, 4}));
    form->ShowItems(4, 10, true);
    EXPECT_EQ(Pictures(), (std::vector{5, 6, 7, 8}));
}

} // namespace
