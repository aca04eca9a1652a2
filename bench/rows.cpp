// The rows of the main window: ShowItems with reload for pages of 4, 8 and 12 rows of
// 4000 x 3000 JPEGs against the loaders alone decoding the same page in the same run; and
// ShowItems without reload over 1,000 and 100,000 items, whose cost must not grow with the
// list. Ratios are printed at the end.
#include "app_bench.h"
#include "photo_like.h"
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <QApplication>

#include "app/Lumivant_MainUnit.h"
#include "app/image_loader.h"
#include "app/item_view.h"
#include "common/scratch_folder.h"
#include "image/picture_files.h"
#include "trovix/image.h"
#include "trovix/json/node_path.h"
#include "trovix/library.h"

namespace {

namespace image = trovix::windows::image;
using trovix::json::node;

// Each row's JPEG is 4000 x 3000, but both the window and the loaders are asked for 140 x 140
// thumbnails, so the cost measured is mostly decoding and scaling.
constexpr unsigned picture_width = 4000;
constexpr unsigned picture_height = 3000;
// make_files writes exactly this many files, and BM_ShowItemsReload indexes files by row, so no
// registered page size may exceed it.
constexpr int max_rows = 12;

struct bench_state {
    lumivant_test::scratch_folder home;
    lumivant_test::scratch_folder pictures;
    std::vector<std::string> files;
    // Each call of record appends one value, so with --benchmark_repetitions=5 a key such as
    // "rows/8" holds five values for medians to choose from.
    std::map<std::string, std::vector<double>> ms_per_call; // by "name/arg", one a repetition
    TLumivant_MainForm* form = nullptr;
};

bench_state& shared()
{
    // A function-local static, so the scratch folders are made on the first call, before
    // make_files writes into them.
    static bench_state state;
    return state;
}

void make_files()
{
    for (int row = 0; row < max_rows; ++row) {
        const std::string file = shared().pictures.file("row" + std::to_string(row) + ".jpg");
        // Aborts instead of skipping: every reload and loader benchmark reads these files by
        // index, so a missing one would make every later measurement meaningless.
        if (!lumivant_test::put_bytes(
                file, wic_test::encode_jpeg(photo_like(row, picture_width, picture_height), 90)))
            std::abort();
        shared().files.push_back(file);
    }
}

node* items_of(node& session)
{
    // Both benchmarks that fill the session call this right after window_with_rows cleared it, so
    // the item list starts empty each time.
    node* items = trovix::json::make_node_by_path(&session, "items", trovix::json::jt_nodes);
    items->data.state_flags |= trovix::json::sf_array;
    return items;
}

void add_item(node* items, const std::string& image, const std::string& caption)
{
    node* item = trovix::json::append_child(items);
    // Each item is an object node holding two string children, "image" for the picture path and
    // "info_text" for the caption.
    item->data.set_type(trovix::json::jt_nodes);
    *trovix::json::make_node_by_path(item, "image", trovix::json::jt_string)->data.string_ptr() =
        image;
    *trovix::json::make_node_by_path(item, "info_text", trovix::json::jt_string)
         ->data.string_ptr() = caption;
}

// The window with `rows` rows and a fresh session document.
TLumivant_MainForm& window_with_rows(int rows)
{
    // The form pointer is set in main before RunSpecifiedBenchmarks, so it is valid whenever a
    // benchmark calls this.
    TLumivant_MainForm& form = *shared().form;
    // Clearing the session stops items from an earlier benchmark adding to this one's list.
    trovix::json::clear_nodes(*form.FSession.data.nodes_ptr());
    // At 162 units a row, LayoutItemViews is expected to fit exactly `rows` views (12 rows gives
    // 1944), and the check below aborts if it does not, since the ratio compares pages of equal
    // size.
    form.pnlList->Height = rows * 162;
    form.LayoutItemViews(form.pnlList);
    if (static_cast<int>(form.FItemViews.size()) != rows)
        std::abort();
    return form;
}

void record(benchmark::State& state, const std::string& name, double total_ms)
{
    // Stores the mean per call, for example 500 ms over 10 iterations gives 50 ms under "rows/8".
    shared().ms_per_call[name + "/" + std::to_string(state.range(0))].push_back(
        total_ms / static_cast<double>(state.iterations()));
}

double elapsed_ms(std::chrono::steady_clock::time_point begin)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
        .count();
}

void BM_ShowItemsReload(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    TLumivant_MainForm& form = window_with_rows(rows);
    node* items = items_of(form.FSession);
    for (int row = 0; row < rows; ++row)
        add_item(items, shared().files[static_cast<std::size_t>(row)], "caption");
    // The list is exactly one page long, so ShowItems(0, rows, true) reloads every visible row.
    form.FItemCount = rows;
    double total = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        form.ShowItems(0, rows, true);
        total += elapsed_ms(begin);
    }
    // The check runs after timing: every view must hold a 140-wide bitmap, the same width the
    // loaders are asked for.
    for (const TItemView* view : form.FItemViews)
        if (view->FImage->Picture->Bitmap->Width != 140)
            state.SkipWithError("a row shows no thumbnail");
    record(state, "rows", total);
}

// The loaders alone: start all, then join, read and copy each, as the existing page
// benchmark measures them.
void BM_LoadersAlone(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    // One loader per row, reused across iterations, so allocating them is not timed.
    const auto loaders = std::make_unique<zelk::image_loader[]>(static_cast<std::size_t>(rows));
    std::vector<std::uint16_t> pixels;
    double total = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        for (int row = 0; row < rows; ++row)
            loaders[static_cast<std::size_t>(row)].start(
                picture_files::to_path(shared().files[static_cast<std::size_t>(row)]), 140, 140,
                GUID_WICPixelFormat16bppBGR565);
        for (int row = 0; row < rows; ++row) {
            zelk::image_loader& loader = loaders[static_cast<std::size_t>(row)];
            // On a failed row the break leaves the remaining rows unjoined, but the iteration's
            // time is still added.
            if (loader.worker.get_result() != 1) {
                state.SkipWithError("no thumbnail");
                break;
            }
            image::bitmap picture(image::default_factory::get());
            {
                // The stream is read under the loader's own critical section.
                const trovix::lock_guard<trovix::critical_section> guard(&loader.info.section);
                picture.read(loader.info.stream);
            }
            const image::bitmap_lock lock(picture);
            // BGR565 has 2 bytes per pixel; rows are copied one by one because the stride can be
            // wider than width * 2.
            pixels.resize(std::size_t{lock.width()} * lock.height());
            for (std::uint32_t y = 0; y < lock.height(); ++y)
                std::memcpy(&pixels[std::size_t{y} * lock.width()], lock.data() + y * lock.stride(),
                            std::size_t{lock.width()} * 2);
        }
        total += elapsed_ms(begin);
    }
    record(state, "loaders", total);
}

void BM_ShowItemsWithoutReload(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    // Only four views, so the page stays the same size while the list length is the variable.
    TLumivant_MainForm& form = window_with_rows(4);
    node* items = items_of(form.FSession);
    // Names of one length whatever the count, so that only the list's length differs.
    char number[16];
    for (int n = 0; n < count; ++n) {
        std::snprintf(number, sizeof number, "%06d", n);
        add_item(items, std::string("/pictures/picture") + number + ".jpg",
                 std::string("caption of picture ") + number + "\nsecond line");
    }
    form.FItemCount = count;
    // Pages all over the list, as a dragged thumb visits them.
    std::mt19937 pick(5);
    // The upper bound count - 4 keeps a full page inside the list: for 1,000 items the first row
    // is picked from 0 to 996.
    std::uniform_int_distribution<int> first(0, count - 4);
    double total = 0;
    for (auto _ : state) {
        const int position = first(pick);
        const auto begin = std::chrono::steady_clock::now();
        // With reload false no picture is decoded, so any growth between 1,000 and 100,000 items
        // is list handling alone.
        form.ShowItems(position, count, false);
        total += elapsed_ms(begin);
    }
    record(state, "flat", total);
}

// The median of the repetitions (--benchmark_repetitions), so that one disturbed run on a
// busy machine does not decide the ratio.
std::map<std::string, double> medians()
{
    std::map<std::string, double> result;
    // The structured binding copies each entry, so sorting does not reorder the stored runs; the
    // index size / 2 picks the middle of five runs, or the upper of the two middles for an even
    // count.
    for (auto [name, runs] : shared().ms_per_call) {
        std::sort(runs.begin(), runs.end());
        result[name] = runs[runs.size() / 2];
    }
    return result;
}

void print_summary()
{
    std::map<std::string, double> ms = medians();
    std::printf("\n%5s %18s %18s %8s\n", "rows", "ShowItems ms", "loaders ms", "ratio");
    for (const int rows : {4, 8, 12}) {
        std::string key = "/";
        key += std::to_string(rows);
        // A page size is printed only when both its ShowItems and loaders medians exist, so a
        // filtered run prints a partial table.
        if (ms.count("rows" + key) && ms.count("loaders" + key))
            std::printf("%5d %18.2f %18.2f %8.2f\n", rows, ms["rows" + key], ms["loaders" + key],
                        ms["rows" + key] / ms["loaders" + key]);
    }
    // The 100,000-item median over the 1,000-item median; near 1 means the cost does not grow with
    // the list.
    if (ms.count("flat/1000") && ms.count("flat/100000"))
        std::printf("\nShowItems without reload: %.4f ms at 1,000 items, %.4f ms at 100,000 items, "
                    "ratio %.2f\n",
                    ms["flat/1000"], ms["flat/100000"], ms["flat/100000"] / ms["flat/1000"]);
    std::printf("targets: each page ratio within 1.2; without reload ratio within 1.2\n");
}

} // namespace

int main(int argc, char** argv)
{
    const int result = app_bench::run_with_main_window(
        "bench_rows", shared().home.path(),
        [] {
            // File generation happens inside this callback, outside every benchmark's timing.
            make_files();
            return true;
        },
        [&](TLumivant_MainForm& window) {
            TLumivant_MainForm* const form = &window;
            shared().form = form;
            // Each page size with its peer right after it.
            for (const int rows : {4, 8, 12}) {
                benchmark::RegisterBenchmark("ShowItems/reload", BM_ShowItemsReload)
                    ->Arg(rows)
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
                benchmark::RegisterBenchmark("loaders/alone", BM_LoadersAlone)
                    ->Arg(rows)
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
            }
            benchmark::RegisterBenchmark("ShowItems/without_reload", BM_ShowItemsWithoutReload)
                ->Arg(1000)
                ->Arg(100000)
                ->Unit(benchmark::kMicrosecond);
            // Initialize comes after registration, so command-line filters and repetitions apply
            // to the benchmarks registered above.
            benchmark::Initialize(&argc, argv);
            benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
            // The summary runs after Shutdown and reads only what record stored.
            print_summary();
        });
    return result;
}
