// A page of rows as the list fills it: N loaders (4, 8, 12) started on N different
// 4000 x 3000 pictures, then joined in order and read on the main thread with the default
// factory. JPEG, PNG and BMP pages; one thumbnail alone in the same run for the ratio; the
// peak memory of each page is printed at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/image_loader.h"
#include "image/picture_files.h"
#include "photo_like.h"
#include "trovix/image.h"
#include "trovix/library.h"

namespace {

namespace image = trovix::windows::image;

constexpr unsigned picture_width = 4000;
constexpr unsigned picture_height = 3000;
// Files are made for 12 rows, the largest page that BM_Page is registered with.
constexpr int max_rows = 12;
constexpr unsigned box = 140;

// Per benchmark key: total_ms and pages add up over every call google benchmark makes to BM_Page,
// so their quotient is the mean time of a page. peak_kb keeps the highest VmHWM seen.
struct page_figures {
    double total_ms = 0;
    long long pages = 0;
    long peak_kb = 0;
};

struct bench_state {
    picture_files::temp_folder folder;
    std::map<std::string, std::vector<std::string>> files; // by format, one per row
    std::map<std::string, page_figures> figures;           // by "format/rows" or "format/1"
    long baseline_kb = 0;
};

bench_state& shared()
{
    static bench_state state;
    return state;
}

void make_files()
{
    for (int row = 0; row < max_rows; ++row) {
        // Passing the row gives each row its own picture, so the loaders of a page never read the
        // same file.
        const wic_test::picture p = photo_like(row, picture_width, picture_height);
        const std::pair<const char*, std::vector<BYTE>> encoded[] = {
            {"jpeg", wic_test::encode_jpeg(p, 90)},
            {"png", wic_test::encode_png(p, 3)},
            {"bmp", wic_test::encode_bmp(p, 24)},
        };
        for (const auto& [format, bytes] : encoded) {
            const std::string file =
                shared().folder.file("row" + std::to_string(row) + "." + format);
            // A missing file would make every page fail, so the run stops here instead.
            if (!lumivant_test::put_bytes(file, bytes))
                std::abort();
            shared().files[format].push_back(file);
        }
    }
}

long status_kb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t length = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, length, field) == 0)
            return std::stol(line.substr(length));
    return -1;
}

void reset_peak()
{
    // Writing to clear_refs resets the kernel's high-water mark, so the VmHWM read later reflects
    // only what follows.
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The row display: join, read the record under the section, copy the rows out.
bool show(zelk::image_loader& loader, std::vector<std::uint16_t>& pixels)
{
    // Joins the row's worker. Any result other than 1 counts as no thumbnail.
    if (loader.worker.get_result() != 1)
        return false;
    image::bitmap picture(image::default_factory::get());
    {
        // The loader's stream is read only while its section is held. The lock ends with the
        // block, before the pixel copy.
        const trovix::lock_guard<trovix::critical_section> guard(&loader.info.section);
        if (!picture.read(loader.info.stream))
            return false;
    }
    const image::bitmap_lock lock(picture);
    if (!lock.locked())
        return false;
    // The copy goes row by row because stride can exceed width * 2 bytes, two bytes being one
    // BGR565 pixel. A 140 x 105 thumbnail fills 14700 elements, and the vector is reused for every
    // row and page.
    pixels.resize(std::size_t{lock.width()} * lock.height());
    for (std::uint32_t y = 0; y < lock.height(); ++y)
        std::memcpy(&pixels[std::size_t{y} * lock.width()], lock.data() + y * lock.stride(),
                    std::size_t{lock.width()} * 2);
    return true;
}

void BM_Page(benchmark::State& state, const char* format)
{
    const int rows = static_cast<int>(state.range(0));
    const std::vector<std::string>& files = shared().files[format];
    // The loaders are created once and started again in each iteration.
    const auto loaders = std::make_unique<zelk::image_loader[]>(static_cast<std::size_t>(rows));
    std::vector<std::uint16_t> pixels;
    page_figures& figures = shared().figures[std::string(format) + "/" + std::to_string(rows)];
    // Resetting the peak here attributes the VmHWM read after the loop to this benchmark's pages,
    // not to an earlier one.
    reset_peak();
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        // Every row is started before any is shown, so the workers decode at the same time while
        // the main thread joins them in row order.
        for (int row = 0; row < rows; ++row)
            if (!loaders[static_cast<std::size_t>(row)].start(
                    picture_files::to_path(files[static_cast<std::size_t>(row)]), box, box,
                    GUID_WICPixelFormat16bppBGR565))
                state.SkipWithError("start failed");
        for (int row = 0; row < rows; ++row)
            if (!show(loaders[static_cast<std::size_t>(row)], pixels))
                state.SkipWithError("no thumbnail");
        figures.total_ms +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
                .count();
        ++figures.pages;
    }
    figures.peak_kb = std::max(figures.peak_kb, status_kb("VmHWM:"));
    state.SetItemsProcessed(state.iterations() * rows);
}

void register_benchmarks()
{
    for (const char* format : {"jpeg", "png", "bmp"}) {
        benchmark::RegisterBenchmark((std::string("page/") + format).c_str(), BM_Page, format)
            ->Arg(1)
            ->Arg(4)
            ->Arg(8)
            ->Arg(12)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
}

void print_summary()
{
    std::printf("\n%-5s %5s %12s %14s %12s %11s %14s\n", "page", "rows", "ms/page", "thumbnails/s",
                "single ms", "page/single", "peak RSS MB");
    for (const char* format : {"jpeg", "png", "bmp"}) {
        const page_figures& single = shared().figures[std::string(format) + "/1"];
        if (single.pages == 0)
            continue;
        const double single_ms = single.total_ms / static_cast<double>(single.pages);
        for (const int rows : {4, 8, 12}) {
            const page_figures& page =
                shared().figures[std::string(format) + "/" + std::to_string(rows)];
            if (page.pages == 0)
                continue;
            const double page_ms = page.total_ms / static_cast<double>(page.pages);
            std::printf("%-5s %5d %12.1f %14.1f %12.1f %11.2f %14.1f\n", format, rows, page_ms,
                        rows * 1000.0 / page_ms, single_ms, page_ms / single_ms,
                        page.peak_kb / 1024.0);
        }
    }
    std::printf("baseline RSS before the pages: %.1f MB; target: 12-row JPEG page within 2.5x "
                "of one thumbnail\n",
                shared().baseline_kb / 1024.0);
}

} // namespace

int main(int argc, char** argv)
{
    trovix::init_library_statics();
    trovix::init_library_globals();
    make_files();
    // The peak is reset and the baseline read after the pictures are generated, so the memory used
    // to encode them does not count against the pages.
    reset_peak();
    shared().baseline_kb = status_kb("VmRSS:");
    register_benchmarks();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    print_summary();
    trovix::exit_library_globals();
    return 0;
}
