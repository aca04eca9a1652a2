// The folder scan over 100,000 pictures with 60-byte captions, next to a bare loop that lists
// the folder and reads every caption; the scan with a regular-expression filter next to the
// scan without; the name filter's patterns through the pattern library, with its bounds,
// next to PCRE2 with the same step limit and nothing else; a pattern that backtracks much
// over 10,000 dated names; a whole filter of 100,000 long names under a catastrophic
// pattern; and the heap the document takes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <malloc.h>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/Lumivant_MainUnit.h"
#include "app/folder_scan.h"
#include "app/session_document.h"
#include "app/shared_captions.h"
#include "common/file_content.h"
#include "common/scratch_folder.h"
#include "fastest_run.h"
#include "pattern/DIDIDIRUVIDOZEV.h"
#include "pattern/match_calls.h"
#include "pattern/step_limit_alone.h"
#include "trovix/library.h"

namespace {

constexpr int picture_count = 100000;

class generated_folder : public lumivant_test::scratch_folder {
public:
    generated_folder()
    {
        char name[64];
        char caption[80];
        for (int i = 0; i < picture_count; ++i) {
            std::snprintf(name, sizeof name, "img_%06d", i);
            lumivant_test::put_file(path() / (std::string(name) + ".png"), "");
            std::snprintf(caption, sizeof caption,
                          "Strand am Morgen, Bild %06d, Wellen und Himmel, blau.", i);
            lumivant_test::put_file(path() / (std::string(name) + ".txt"), caption);
        }
    }
    trovix::path_t library_path() const { return trovix::path_t(path().u16string()); }
};

const generated_folder& folder()
{
    static const generated_folder instance;
    return instance;
}

std::size_t item_count(trovix::json::node& session)
{
    const trovix::json::node* items = SessionItems(session);
    return items == nullptr ? 0 : items->data.nodes_ptr()->size();
}

void run_scan(benchmark::State& state, const ScanSetup& setup, std::size_t expected)
{
    std::size_t listed = 0;
    std::unique_ptr<trovix::json::node> session;
    for (auto _ : state) {
        state.PauseTiming(); // the last document's destruction is not the scan's
        session = std::make_unique<trovix::json::node>();
        state.ResumeTiming();
        std::set<trovix::path_t> unreadable;
        ScanPictureFolder(folder().library_path(), PictureExtensions, *session, setup, unreadable);
        listed = item_count(*session);
    }
    if (listed != expected)
        state.SkipWithError("the scan listed the wrong number of pictures");
    state.SetItemsProcessed(state.iterations() * picture_count);
}

void scan(benchmark::State& state)
{
    run_scan(state, {}, picture_count);
}

void scan_regex_filter(benchmark::State& state)
{
    ScanSetup setup;
    setup.filter = {true, true, u"^img_0*[1-9]"};
    run_scan(state, setup, picture_count - 1); // all but img_000000
}

// What an open does after the scan: 8-bit captions of older runs decoded, the items of each
// caption file made one caption and remembered.
void adopt(trovix::json::node& session)
{
    DecodeEightBitCaptions(session);
    SharedCaptions shared;
    shared.Take(session, ReadCaptionText);
    benchmark::DoNotOptimize(shared.GroupOf(nullptr));
}

void run_adopt(benchmark::State& state, const std::function<void(trovix::json::node&)>& fill)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto session = std::make_unique<trovix::json::node>();
        fill(*session);
        state.ResumeTiming();
        adopt(*session);
        state.PauseTiming();
        session.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * picture_count);
}

void adopt_scanned(benchmark::State& state)
{
    run_adopt(state, [](trovix::json::node& session) {
        std::set<trovix::path_t> unreadable;
        ScanPictureFolder(folder().library_path(), PictureExtensions, session, {}, unreadable);
    });
}

// img_N.png and img_N.jpg with one caption: every item is in a group of two.
void adopt_pairs(benchmark::State& state)
{
    run_adopt(state, [](trovix::json::node& session) {
        using namespace trovix::json;
        node* items = append_child(&session);
        items->data.set_name("items");
        items->data.set_type(jt_nodes);
        items->data.state_flags |= sf_array;
        const auto add = [&](const char* key, std::uint8_t type, node* item) {
            node* child = append_child(item);
            child->data.set_name(key);
            child->data.set_type(type);
            return child;
        };
        char image[64];
        for (int i = 0; i < picture_count; ++i) {
            node* item = append_child(items);
            item->data.set_type(jt_nodes);
            std::snprintf(image, sizeof image, "/pictures/img_%06d.%s", i / 2,
                          i % 2 == 0 ? "jpg" : "png");
            *add("image", jt_string, item)->data.string_ptr() = image;
            *add("info_text", jt_string, item)->data.string_ptr() =
                "Strand am Morgen, Wellen und Himmel, blau.";
            add("memory", jt_nodes, item)->data.state_flags |= sf_array;
            add("modified", jt_boolean, item)->data.value.boolean = false;
        }
    });
}

// Lists the folder and reads the caption beside every picture, nothing more; the number of
// captions read.
std::size_t list_and_read_captions()
{
    const std::string path = folder().path().string() + "/";
    std::size_t read = 0;
    char buffer[4096];
    DIR* const dir = ::opendir(path.c_str());
    while (const dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (!name.ends_with(".png"))
            continue;
        name.replace(name.size() - 4, 4, ".txt");
        const int fd = ::open((path + name).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        ::close(fd);
        std::string text(buffer, got > 0 ? static_cast<std::size_t>(got) : 0);
        benchmark::DoNotOptimize(text);
        ++read;
    }
    ::closedir(dir);
    return read;
}

void bare_list_and_read(benchmark::State& state)
{
    std::size_t read = 0;
    for (auto _ : state)
        read = list_and_read_captions();
    if (read != picture_count)
        state.SkipWithError("the bare loop read the wrong number of captions");
    state.SetItemsProcessed(state.iterations() * picture_count);
}

// A pattern and the name it is tested against, as many times as a run tests it.
struct filter_case {
    std::string label;
    std::u16string pattern;
    std::u16string name;
    int names;
};

const std::u16string holiday_name = u"Urlaub am Strand mit Oma und Opa Sommer 2020 Teil (01231_)";

// The patterns that backtrack much run each name for the whole bound, so fewer names make a
// run; the ordinary one runs the full count.
std::vector<filter_case> filter_cases()
{
    return {
        {"(\\w+\\s?)+$", u"(\\w+\\s?)+$", holiday_name, 300},
        {"^(\\w+ ?)+\\d$", u"^(\\w+ ?)+\\d$", holiday_name, 300},
        {"(a+)+$", u"(a+)+$", std::u16string(30, u'a') + u"!", 300},
        {"Strand.*Sommer", u"Strand.*Sommer", holiday_name, picture_count},
    };
}

std::int32_t library_match(const std::u16string& name, const std::u16string& pattern)
{
    return DIDIDIRUVIDOZEV_RegexMatch(name.c_str(), static_cast<std::int32_t>(name.size()),
                                      pattern.c_str(), static_cast<std::int32_t>(pattern.size()));
}

void with_bounds(benchmark::State& state, const filter_case& c)
{
    library_match(c.name, c.pattern); // compiled before the timing, as in a scan
    for (auto _ : state)
        for (int i = 0; i < c.names; ++i)
            benchmark::DoNotOptimize(library_match(c.name, c.pattern));
    state.SetItemsProcessed(state.iterations() * c.names);
}

void with_limit_alone(benchmark::State& state, const filter_case& c)
{
    // The same pattern, JIT-compiled with the library's options, and the same step limit,
    // without callouts or a clock.
    pattern::step_limit_alone peer(c.pattern);
    for (auto _ : state)
        for (int i = 0; i < c.names; ++i)
            benchmark::DoNotOptimize(peer.match(c.name));
    state.SetItemsProcessed(state.iterations() * c.names);
}

// ([a-z]+)*\d+$ over 10,000 dated names: every one matches.
std::size_t dated_matched = 0;
constexpr std::size_t dated_count = 10000;

void dated_names_match(benchmark::State& state)
{
    const std::vector<std::u16string> names = dated_names(dated_count, 2020);
    const std::u16string pattern = u"([a-z]+)*\\d+$";
    for (auto _ : state) {
        dated_matched = 0;
        for (const std::u16string& name : names)
            dated_matched += library_match(name, pattern) == 1 ? 1 : 0;
    }
    if (dated_matched != dated_count)
        state.SkipWithError("a dated name did not match");
    state.SetItemsProcessed(state.iterations() * dated_count);
}

// 100,000 pictures whose names have 255 units: 244 'a', six digits, '!' and ".png".
class long_name_folder : public lumivant_test::scratch_folder {
public:
    long_name_folder()
    {
        char digits[16];
        const std::string run(244, 'a');
        for (int i = 0; i < picture_count; ++i) {
            std::snprintf(digits, sizeof digits, "%06d", i);
            lumivant_test::put_file(path() / (run + digits + "!.png"), "");
        }
    }
    trovix::path_t library_path() const { return trovix::path_t(path().u16string()); }
};

struct whole_filter_result {
    double milliseconds = 0;
    std::size_t listed = 0;
    FilterOutcome outcome;
};
whole_filter_result whole_filter;

// The scan that "Filter anwenden" runs, (a+)+$ over the 100,000 long names: it must end after
// its two seconds of testing, with the "too costly" outcome.
void whole_filter_of_long_names(benchmark::State& state)
{
    static const long_name_folder names;
    ScanSetup setup;
    setup.filter = {true, true, u"(a+)+$"};
    for (auto _ : state) {
        trovix::json::node session;
        std::set<trovix::path_t> unreadable;
        const auto start = std::chrono::steady_clock::now();
        ScanPictureFolder(names.library_path(), PictureExtensions, session, setup, unreadable,
                          whole_filter.outcome);
        whole_filter.milliseconds =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        whole_filter.listed = item_count(session);
    }
    if (!whole_filter.outcome.stopped)
        state.SkipWithError("the filter was not stopped");
}

BENCHMARK(scan)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("min", fastest);
BENCHMARK(bare_list_and_read)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ComputeStatistics("min", fastest);
BENCHMARK(scan_regex_filter)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ComputeStatistics("min", fastest);
BENCHMARK(adopt_scanned)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ComputeStatistics("min", fastest);
BENCHMARK(adopt_pairs)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ComputeStatistics("min", fastest);
BENCHMARK(dated_names_match)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ComputeStatistics("min", fastest);
BENCHMARK(whole_filter_of_long_names)->Unit(benchmark::kMillisecond)->Iterations(1);

void register_filter_cases()
{
    for (const filter_case& c : filter_cases()) {
        for (const bool bounds : {true, false}) {
            const std::string name = (bounds ? "bounds/" : "limit/") + c.label;
            benchmark::RegisterBenchmark(name.c_str(), bounds ? with_bounds : with_limit_alone, c)
                ->Unit(benchmark::kMillisecond)
                ->Repetitions(5)
                ->ComputeStatistics("min", fastest);
        }
    }
}

void warm_up()
{
    trovix::json::node session;
    std::set<trovix::path_t> unreadable;
    ScanPictureFolder(folder().library_path(), PictureExtensions, session, {}, unreadable);
    list_and_read_captions();
}

// The heap that one scanned document of the folder holds.
void print_document_memory()
{
    const std::size_t before = mallinfo2().uordblks;
    trovix::json::node session;
    std::set<trovix::path_t> unreadable;
    ScanPictureFolder(folder().library_path(), PictureExtensions, session, {}, unreadable);
    const std::size_t after = mallinfo2().uordblks;
    std::printf("document of %zu items: %.1f MiB on the heap (%.0f bytes per item)\n",
                item_count(session), double(after - before) / (1024.0 * 1024.0),
                double(after - before) / picture_count);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    trovix::init_library_statics();
    trovix::init_library_globals();
    folder(); // generated before any timing
    register_filter_cases();
    // The new files reach the disk and every peer runs once untimed, so that no peer pays
    // for the write-back of the generator or for the first listing of the folder.
    ::sync();
    warm_up();
    fastest_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto& ms = reporter.milliseconds;
    const auto ratio = [&](const char* a, const char* b, const char* what, double target) {
        const auto x = ms.find(a);
        const auto y = ms.find(b);
        if (x != ms.end() && y != ms.end() && y->second > 0)
            std::printf("%s: %.0f ms against %.0f ms, ratio %.2fx (target: within %.1fx)\n", what,
                        x->second, y->second, x->second / y->second, target);
    };
    ratio("scan", "bare_list_and_read", "scan against a bare list-and-read loop", 2.5);
    ratio("scan_regex_filter", "scan", "scan with the filter ^img_0*[1-9] against without", 1.2);
    ratio("adopt_scanned", "scan", "what the open adds to the scan, against the scan", 0.1);
    ratio("adopt_pairs", "scan", "the same for 50,000 shared pairs, against the scan", 0.1);
    for (const filter_case& c : filter_cases()) {
        const auto bounds = ms.find("bounds/" + c.label);
        const auto alone = ms.find("limit/" + c.label);
        if (bounds != ms.end() && alone != ms.end() && alone->second > 0)
            std::printf("%s over %d names: %.1f ms with the bounds against %.1f ms with the same "
                        "step limit alone, ratio %.2fx (target: at most 1.3x)\n",
                        c.label.c_str(), c.names, bounds->second, alone->second,
                        bounds->second / alone->second);
    }
    std::printf("([a-z]+)*\\d+$ over %zu dated names: %zu match (target: all)\n", dated_count,
                dated_matched);
    if (whole_filter.listed > 0 || whole_filter.milliseconds > 0)
        std::printf("(a+)+$ over %d names of 255 units, the whole filter: %.0f ms, %zu listed, "
                    "%zu undecided, %s (target: within 2500 ms, stopped)\n",
                    picture_count, whole_filter.milliseconds, whole_filter.listed,
                    whole_filter.outcome.undecided,
                    whole_filter.outcome.stopped ? "stopped" : "not stopped");
    print_document_memory();
    benchmark::Shutdown();
    trovix::exit_library_globals();
    return 0;
}
