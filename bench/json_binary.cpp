// Saving and loading the session document in the binary form, against writing and reading
// the same number of bytes with one buffered call. Files go to $LUMIVANT_BENCH_DIR, else
// /dev/shm (so the figures show the code, not the disk), else the temporary folder.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "trovix/json/binary.h"

using namespace trovix::json;

namespace {

// The environment variable wins over /dev/shm, and /dev/shm wins over the temporary folder.
std::filesystem::path bench_folder()
{
    if (const char* chosen = std::getenv("LUMIVANT_BENCH_DIR"))
        return chosen;
    if (std::filesystem::is_directory("/dev/shm"))
        return "/dev/shm";
    return std::filesystem::temp_directory_path();
}

// Pads with 'x' or cuts to exactly `size` bytes; each path prefix stays under 76 bytes, so every
// item's path is 76 bytes plus ".png", 80 in all.
std::string fill_to(std::string text, std::size_t size)
{
    while (text.size() < size)
        text += "x";
    return text.substr(0, size);
}

// The seed leads, so captions of different items and memory entries differ; the result is always
// 200 bytes.
std::string caption(int seed)
{
    std::string text = std::to_string(seed) + " ";
    while (text.size() < 200)
        text += "Möwe über der Fähre, größer ";
    text.resize(200);
    // Keep the 200 bytes valid UTF-8: drop a cut two-byte sequence.
    if ((static_cast<unsigned char>(text.back()) & 0xE0) == 0xC0)
        text.back() = '.';
    return text;
}

node* add(node* parent, const char* name, std::uint8_t type)
{
    node* child = append_child(parent);
    child->data.set_name(name);
    child->data.set_type(type);
    return child;
}

// The editor's session document: items with a path of 80 bytes, a caption of 200 bytes,
// `memory` earlier captions and the modified mark.
std::unique_ptr<node> make_session(int items, int memory)
{
    auto root = std::make_unique<node>();
    node* list = add(root.get(), "items", jt_nodes);
    // The flag marks the list as an array, which is why its children are added with empty names.
    list->data.state_flags |= sf_array;
    for (int i = 0; i < items; ++i) {
        node* item = add(list, "", jt_nodes);
        *add(item, "image", jt_string)->data.string_ptr() =
            fill_to("/home/benutzer/Bilder/Überfahrt nach Föhr/Bild " + std::to_string(i) + " ",
                    76) +
            ".png";
        *add(item, "info_text", jt_string)->data.string_ptr() = caption(i);
        node* history = add(item, "memory", jt_nodes);
        history->data.state_flags |= sf_array;
        for (int m = 0; m < memory; ++m)
            *add(history, "", jt_string)->data.string_ptr() = caption(i + m);
        // Marked for i = 0, 7, 14 and so on: one item in seven.
        add(item, "modified", jt_boolean)->data.value.boolean = i % 7 == 0;
    }
    add(root.get(), "use_filter", jt_boolean);
    add(root.get(), "use_regex", jt_boolean);
    *add(root.get(), "filter", jt_string)->data.string_ptr() = "Föhr";
    return root;
}

struct document {
    std::unique_ptr<node> tree;
    std::filesystem::path file;
    std::uintmax_t bytes = 0;
};

const document& session(int items, int memory)
{
    // A map never moves its entries, so the references handed out stay valid; operator[] inserts
    // an empty entry, and its null tree marks a document not yet built.
    static std::map<std::pair<int, int>, document> made;
    document& entry = made[{items, memory}];
    if (!entry.tree) {
        entry.tree = make_session(items, memory);
        entry.file = bench_folder() / ("lumivant-bench-" + std::to_string(items) + "-" +
                                       std::to_string(memory) + ".json.bin");
        // Every benchmark of this size reads this file or its size, so a failed save stops the
        // program.
        if (!save_json_binary(entry.file.u16string(), entry.tree.get()))
            std::abort();
        // The size on disk, not the tree's size in memory, is what the byte rates and the raw
        // peers use.
        entry.bytes = std::filesystem::file_size(entry.file);
    }
    return entry;
}

std::filesystem::path scratch_file(const char* what)
{
    // The shared "lumivant-bench-" prefix lets the cleanup at the end of main find these files
    // too.
    return bench_folder() / (std::string("lumivant-bench-") + what + ".bin");
}

void save(benchmark::State& state, int items, int memory)
{
    const document& doc = session(items, memory);
    // Saving to a separate scratch file leaves doc.file intact for load and raw_read.
    const std::u16string target = scratch_file("save").u16string();
    for (auto _ : state)
        if (!save_json_binary(target, doc.tree.get()))
            state.SkipWithError("save failed");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.bytes));
}

void load(benchmark::State& state, int items, int memory)
{
    const document& doc = session(items, memory);
    const std::u16string source = doc.file.u16string();
    for (auto _ : state) {
        auto root = std::make_unique<node>();
        if (!load_json_binary(source, root.get()))
            state.SkipWithError("load failed");
        // Freeing the loaded tree is kept out of the timing, so only the load itself counts.
        state.PauseTiming();
        root.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.bytes));
}

// The peer of save: the same bytes, one write, synced and closed as save does.
void raw_write(benchmark::State& state, int items, int memory)
{
    const document& doc = session(items, memory);
    // Only the byte count matters for the raw write, so the content is plain 'x'.
    const std::vector<char> bytes(doc.bytes, 'x');
    const std::string target = scratch_file("raw").string();
    for (auto _ : state) {
        // O_TRUNC gives each pass a fresh file of the same size, as a save would.
        const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        std::FILE* file = ::fdopen(fd, "wb");
        if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
            std::fflush(file) != 0 || ::fsync(fd) != 0)
            state.SkipWithError("write failed");
        // Closing the stream also closes the descriptor that fdopen took over.
        std::fclose(file);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.bytes));
}

// The peer of load: the whole file in one read.
void raw_read(benchmark::State& state, int items, int memory)
{
    const document& doc = session(items, memory);
    for (auto _ : state) {
        std::FILE* file = std::fopen(doc.file.c_str(), "rb");
        // The buffer is allocated inside the timed loop, as a load must allocate its tree.
        std::vector<char> bytes(doc.bytes);
        if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size())
            state.SkipWithError("read failed");
        std::fclose(file);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.bytes));
}

// Keeps the real time of every run by name (the median when repeated), for the ratios
// printed at the end. All runs report in milliseconds, so the ratios need no conversion.
class ratio_reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // emplace keeps the first good iteration for each name, while the median assignment below
        // overwrites it, so repeated runs report their median; failed runs leave no entry.
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                milliseconds.emplace(run.run_name.str(), run.GetAdjustedRealTime());
            else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                milliseconds[run.run_name.str()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> milliseconds;
};

std::string label(const char* what, int items, int memory)
{
    // For example, "save/items:10000/memory:0".
    return std::string(what) + "/items:" + std::to_string(items) +
           "/memory:" + std::to_string(memory);
}

// The name the library reports for a run of label(...) measured in real time.
std::string name(const char* what, int items, int memory)
{
    // UseRealTime makes the library append "/real_time", so the lookups in main must use this
    // name, not label().
    return label(what, items, memory) + "/real_time";
}

} // namespace

int main(int argc, char** argv)
{
    // Two sizes times two memory depths times four benchmarks give 16 registrations.
    const int sizes[] = {10000, 100000};
    const int memories[] = {0, 10};
    for (const int memory : memories)
        for (const int items : sizes) {
            benchmark::RegisterBenchmark(label("save", items, memory).c_str(), save, items, memory)
                ->UseRealTime()
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(label("raw_write", items, memory).c_str(), raw_write,
                                         items, memory)
                ->UseRealTime()
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(label("load", items, memory).c_str(), load, items, memory)
                ->UseRealTime()
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(label("raw_read", items, memory).c_str(), raw_read, items,
                                         memory)
                ->UseRealTime()
                ->Unit(benchmark::kMillisecond);
        }
    benchmark::Initialize(&argc, argv);
    ratio_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // A run that was filtered out or failed reads as 0, and ratio then prints 0.00 instead of
    // dividing by zero.
    const auto time = [&](const char* what, int items, int memory) {
        const auto found = reporter.milliseconds.find(name(what, items, memory));
        return found == reporter.milliseconds.end() ? 0.0 : found->second;
    };
    const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    std::printf("\nfiles in %s\n", bench_folder().c_str());
    for (const int memory : memories) {
        // The item count grows tenfold, so a ratio below 12 means close to linear: for example,
        // 900 ms against 80 ms is 11.25.
        std::printf("memory %d: time(100k)/time(10k): save %.2f, load %.2f (target < 12); "
                    "raw write %.2f, raw read %.2f\n",
                    memory, ratio(time("save", 100000, memory), time("save", 10000, memory)),
                    ratio(time("load", 100000, memory), time("load", 10000, memory)),
                    ratio(time("raw_write", 100000, memory), time("raw_write", 10000, memory)),
                    ratio(time("raw_read", 100000, memory), time("raw_read", 10000, memory)));
        for (const int items : sizes)
            std::printf("memory %d, %d items (%.1f MB): save/raw write %.2f (target < 2), "
                        "load/raw read %.2f (target < 4)\n",
                        memory, items, static_cast<double>(session(items, memory).bytes) / 1e6,
                        ratio(time("save", items, memory), time("raw_write", items, memory)),
                        ratio(time("load", items, memory), time("raw_read", items, memory)));
    }
    // rfind with position 0 is a prefix test; this removes the cached session files and the
    // scratch files, including any left in the folder by earlier runs.
    for (const auto& entry : std::filesystem::directory_iterator(bench_folder()))
        if (entry.path().filename().string().rfind("lumivant-bench-", 0) == 0)
            std::filesystem::remove(entry.path());
    benchmark::Shutdown();
    return 0;
}
