// The folder scan over 100,000 pictures with 60-byte captions, next to a bare loop that lists
// the folder and reads every caption; the scan with a regular-expression filter next to the
// scan without; a catastrophic pattern over 100,000 names; and the heap the document takes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <malloc.h>
#include <map>
#include <memory>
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

// 30 "a" and "!" against (a+)+$: every name fails only after the match limit stops it.
void catastrophic_pattern(benchmark::State& state)
{
    const trovix::path_t name(std::u16string(30, u'a') + u"!");
    const trovix::path_t pattern(u"(a+)+$");
    std::size_t matched = 0;
    for (auto _ : state) {
        matched = 0;
        for (int i = 0; i < picture_count; ++i)
            matched += MatchFileName(name, pattern, true) ? 1 : 0;
        benchmark::DoNotOptimize(matched);
    }
    if (matched != 0)
        state.SkipWithError("the catastrophic pattern matched");
    state.SetItemsProcessed(state.iterations() * picture_count);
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
BENCHMARK(catastrophic_pattern)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ComputeStatistics("min", fastest);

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
    if (const auto c = ms.find("catastrophic_pattern"); c != ms.end())
        std::printf("(a+)+$ over %d names: %.0f ms (target: under 2000 ms)\n", picture_count,
                    c->second);
    print_document_memory();
    benchmark::Shutdown();
    trovix::exit_library_globals();
    return 0;
}
