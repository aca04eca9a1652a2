#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "app/image_loader.h"
#include "com/shlwapi.h"
#include "image/picture_files.h"
#include "trovix/image.h"
#include "win32/thread.h"

namespace image = trovix::windows::image;
using picture_files::to_path;

namespace {

struct thumbnail {
    bool read = false;
    image::rect_t size{};
    GUID format{};
};

// What the row display does: join, then read the record under the section with the
// default factory.
thumbnail join_and_read(zelk::image_loader& loader, int& joined)
{
    thumbnail result;
    joined = loader.worker.get_result();
    if (joined != 1)
        return result;
    image::bitmap picture(image::default_factory::get());
    {
        const trovix::lock_guard<trovix::critical_section> guard(&loader.info.section);
        result.read = picture.read(loader.info.stream);
    }
    if (result.read) {
        result.size = picture.size();
        result.format = picture.get_pixel_format();
    }
    return result;
}

std::size_t threads_of_this_process()
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

class ImageLoader : public ::testing::Test {
protected:
    std::string png(const std::string& name, unsigned width, unsigned height)
    {
        const std::string file = folder.file(name);
        EXPECT_TRUE(picture_files::write_picture(file, width, height));
        return file;
    }
    bool start(zelk::image_loader& loader, const std::string& file)
    {
        return loader.start(to_path(file), 140, 140, GUID_WICPixelFormat16bppBGR565);
    }

    picture_files::temp_folder folder;
};

TEST_F(ImageLoader, StartRefusesWhatIsNoRegularFile)
{
    zelk::image_loader loader;
    ASSERT_TRUE(start(loader, png("a.png", 40, 30)));
    int joined = 0;
    (void)join_and_read(loader, joined);
    const std::uint32_t worker_id = loader.worker.id();
    for (const std::string& path :
         {folder.root().string(), folder.file("missing.png"), std::string()}) {
        EXPECT_FALSE(start(loader, path)) << path;
        EXPECT_EQ(loader.worker.id(), worker_id);
    }
}

TEST_F(ImageLoader, DeliversFittedThumbnailsIn565)
{
    struct fit {
        int width, height;
        std::uint32_t thumb_width, thumb_height;
    };
    // Each record is shorter than the one before, so stale bytes stand behind it.
    const fit cases[] = {{1, 1, 140, 140},
                         {50, 40, 140, 112},
                         {300, 400, 105, 140},
                         {400, 300, 140, 105},
                         {10000, 50, 140, 1}};
    zelk::image_loader loader;
    for (const fit& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
        ASSERT_TRUE(start(loader, png("p.png", c.width, c.height)));
        int joined = 0;
        const thumbnail result = join_and_read(loader, joined);
        EXPECT_EQ(joined, 1);
        ASSERT_TRUE(result.read);
        EXPECT_EQ(result.size.width, c.thumb_width);
        EXPECT_EQ(result.size.height, c.thumb_height);
        EXPECT_EQ(result.format, GUID_WICPixelFormat16bppBGR565);
        // A refill without reload finds no second record behind the first.
        EXPECT_FALSE(join_and_read(loader, joined).read);
    }
}

TEST_F(ImageLoader, FailedLoadKeepsTheEarlierRecord)
{
    zelk::image_loader loader;
    ASSERT_TRUE(start(loader, png("good.png", 400, 300)));
    ASSERT_EQ(loader.worker.get_result(), 1);

    const std::string garbage = folder.file("garbage.png");
    ASSERT_TRUE(lumivant_test::put_bytes(garbage, std::vector<unsigned char>(500, 0x33)));
    const std::string cut = folder.file("cut.png"); // a header and no pixels
    ASSERT_TRUE(lumivant_test::put_bytes(cut, wic_test::png_header_only(400, 300)));
    for (const std::string& file : {garbage, cut}) {
        ASSERT_TRUE(start(loader, file));
        int joined = 1;
        EXPECT_FALSE(join_and_read(loader, joined).read);
        EXPECT_EQ(joined, 0) << file;
    }

    // The record of the good load still stands at byte 0.
    loader.info.stream.seek_get(0, 0);
    image::bitmap picture(image::default_factory::get());
    ASSERT_TRUE(picture.read(loader.info.stream));
    EXPECT_EQ(picture.size().height, 105u);
}

TEST_F(ImageLoader, FilesThatCannotBeOpenedOrDecodedEndTheWorkerWithoutARecord)
{
    zelk::image_loader loader;
    const std::string file = png("p.png", 40, 30);

    com::test_hooks::set_stream_open_failure(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    ASSERT_TRUE(start(loader, file));
    int joined = 1;
    EXPECT_FALSE(join_and_read(loader, joined).read);
    com::test_hooks::set_stream_open_failure(S_OK);
    EXPECT_EQ(joined, 0);
    EXPECT_EQ(loader.info.stream.size(), 0u);

    // A worker that was never given its record.
    EXPECT_FALSE(zelk::image_loader::load_image_worker(nullptr, to_path(file), 140, 140,
                                                       GUID_WICPixelFormat16bppBGR565));
}

TEST_F(ImageLoader, ThreadThatCannotStartStillReportsAStart)
{
    zelk::image_loader loader;
    const std::string file = png("p.png", 40, 30);
    win32::test_hooks::set_thread_start_failure(true);
    const bool started = start(loader, file);
    win32::test_hooks::set_thread_start_failure(false);
    EXPECT_TRUE(started);
    EXPECT_EQ(loader.worker.id(), 0u);
    int joined = 1;
    EXPECT_FALSE(join_and_read(loader, joined).read);
    EXPECT_EQ(joined, 0);
}

TEST_F(ImageLoader, RestartJoinsTheRunningWorkerFirst)
{
    // The first picture takes far longer to decode than the second; a first worker left
    // running would write its record after the second one.
    const std::string slow = png("slow.png", 3000, 2000);
    const std::string quick = png("quick.png", 400, 300);
    for (int round = 0; round < 3; ++round) {
        zelk::image_loader loader;
        ASSERT_TRUE(start(loader, slow));
        ASSERT_TRUE(start(loader, quick));
        int joined = 0;
        const thumbnail result = join_and_read(loader, joined);
        ASSERT_TRUE(result.read);
        EXPECT_EQ(result.size.height, 105u) << "round " << round;
        // Nothing behind the newest record is read as a second one.
        EXPECT_FALSE(join_and_read(loader, joined).read);
    }
}

TEST_F(ImageLoader, DestructionWaitsForTheWorker)
{
    const std::string slow = png("slow.png", 3000, 2000);
    // Helper threads that a runtime starts with the first thread of the process (the
    // thread sanitizer's) must already run when the threads are counted.
    EXPECT_EQ(trovix::thread([] { return true; }).get_result(), 1);
    const std::size_t before = threads_of_this_process();
    {
        auto loader = std::make_unique<zelk::image_loader>();
        ASSERT_TRUE(start(*loader, slow));
    }
    // A joined thread can stay listed for a moment while the kernel finishes its exit;
    // one that was never joined stays listed for good.
    std::size_t after = threads_of_this_process();
    for (int tries = 0; after > before && tries < 200; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        after = threads_of_this_process();
    }
    EXPECT_EQ(after, before);
}

} // namespace
