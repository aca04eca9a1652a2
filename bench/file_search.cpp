// Lists a folder of 100,000 files (half of them pictures) through the folder scan's filter,
// next to a bare readdir loop over the same folder, and prints the ratio of the two.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "common/scratch_folder.h"
#include "fastest_run.h"
#include "trovix/file_search.h"
#include "trovix/path.h"

namespace {

constexpr int file_count = 100000;

// The number of files made; the scan must list exactly half of them, and both loops count all of
// them as items processed.
class generated_folder : public lumivant_test::scratch_folder {
public:
    // Names cycle through the four endings by i % 4, so the .png and .JPG names are exactly the
    // 50,000 that the scan's check expects, which needs the filter to accept .JPG against .jpg.
    generated_folder()
    {
        const char* const kinds[] = {".png", ".txt", ".JPG", ".json"};
        char name[64];
        for (int i = 0; i < file_count; ++i) {
            std::snprintf(name, sizeof name, "img_%06d%s", i, kinds[i % 4]);
            // The temporary stream creates an empty file and closes it at the end of the
            // statement.
            std::ofstream{path() / name};
        }
    }
};

const generated_folder& folder()
{
    // Built once, on the first call; main makes that call before any timing, so creating 100,000
    // files never counts.
    static const generated_folder instance;
    return instance;
}

void scan_filter(benchmark::State& state)
{
    const trovix::path_t pattern =
        trovix::join_path(trovix::path_t(folder().path().u16string()), trovix::path_t(u"*"));
    std::size_t listed = 0;
    for (auto _ : state) {
        // Reset each pass, so after the loop it holds the count of the last pass alone.
        listed = 0;
        trovix::find_fileinfo_t<char16_t> info;
        auto filter =
            trovix::make_filter(trovix::filter_operator_and{}, trovix::check_file,
                                trovix::has_ext{trovix::u16string(u".png;.jpeg;.jpg;.bmp"), true});
        if (trovix::find_first(pattern, info, filter)) {
            const trovix::find_file_guard guard(&info);
            // The do-while counts the match that find_first already found before asking find_next
            // for more.
            do
                ++listed;
            while (trovix::find_next(info));
        }
        benchmark::DoNotOptimize(listed);
    }
    if (listed != file_count / 2)
        state.SkipWithError("the scan listed the wrong number of pictures");
    // All 100,000 files count, not the 50,000 listed, because the scan still reads every entry;
    // this keeps items/s comparable with bare_readdir.
    state.SetItemsProcessed(state.iterations() * file_count);
}

void bare_readdir(benchmark::State& state)
{
    const std::string path = folder().path().string();
    std::size_t seen = 0;
    for (auto _ : state) {
        seen = 0;
        DIR* const dir = ::opendir(path.c_str());
        while (const dirent* entry = ::readdir(dir)) {
            // Touching one byte of each name keeps the loop from being optimised away; the count
            // also includes "." and "..".
            benchmark::DoNotOptimize(entry->d_name[0]);
            ++seen;
        }
        ::closedir(dir);
        benchmark::DoNotOptimize(seen);
    }
    state.SetItemsProcessed(state.iterations() * file_count);
}

// Seven repetitions with the "min" statistic make the aggregate run that fastest_reporter keeps
// under the function name.
BENCHMARK(scan_filter)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ComputeStatistics("min", fastest);
BENCHMARK(bare_readdir)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ComputeStatistics("min", fastest);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    folder(); // generate before any timing
    fastest_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto scan = reporter.milliseconds.find("scan_filter");
    const auto bare = reporter.milliseconds.find("bare_readdir");
    // Both names must have a fastest time, and the check on the bare time keeps the division from
    // being by zero.
    if (scan != reporter.milliseconds.end() && bare != reporter.milliseconds.end() &&
        bare->second > 0) {
        const double ms_scan = scan->second;
        const double ms_bare = bare->second;
        // For example, 100,000 files in 40 ms give 2,500,000 files/s, and 60 ms against 20 ms
        // prints ratio 3.00x.
        std::printf("scan filter: %.0f files/s, bare readdir: %.0f files/s, ratio %.2fx "
                    "(target: within 3x)\n",
                    file_count / ms_scan * 1e3, file_count / ms_bare * 1e3, ms_scan / ms_bare);
    }
    benchmark::Shutdown();
    return 0;
}
